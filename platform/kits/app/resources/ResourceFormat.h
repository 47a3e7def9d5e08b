// The layout of a compiled resource blob, shared by the reader in libbe and
// by the rescomp build tool (so it depends on nothing but <stdint.h>).
//
// Every number is little-endian; offsets count from the blob's first byte.
//
//   header, 16 bytes:
//     0  u32 magic 0x53524542 ("BERS" as bytes)
//     4  u16 version (1)
//     6  u16 reserved, 0
//     8  u32 item count
//    12  u32 blob size (header + table + data), at most kMaxBlobSize
//   item table, 24 bytes an item, in the order written:
//     0  u32 type code
//     4  i32 id
//     8  u32 name offset     } the name's bytes, no terminator; length 0
//    12  u32 name length     } for an unnamed item
//    16  u32 data offset
//    20  u32 data size
//   data: names and item data, anywhere after the table, inside the blob.
//
// In an ELF image (executable or shared object) the blob is the content of
// the section kResourceSection. A file that starts with the magic is a
// bare blob.
//
// The application's identity uses these items (id 1 unless said):
//   'MIMS' "BEOS:APP_SIG"        the signature, with its terminating NUL
//   'APPF' "BEOS:APP_FLAGS"      u32 launch and background flags
//   'APPV' "BEOS:APP_VERSION"    version_info for B_APP_VERSION_KIND, then
//                                optionally one for B_SYSTEM_VERSION_KIND;
//                                each: u32 major, middle, minor, variety,
//                                internal, char short_info[64],
//                                char long_info[256] (340 bytes)
//   'CSTR' "BEOS:FILE_TYPES"     the supported types, each with its NUL
//   'ICON' "BEOS:L:STD_ICON"     id 101, 32x32 B_CMAP8 pixels row by row
//   'MICN' "BEOS:M:STD_ICON"     id 101, 16x16 likewise
//   'ICON' "BEOS:L:<type>"       the large icon of <type>, id 102 and up
//   'MICN' "BEOS:M:<type>"       its mini icon, with the same id
#ifndef APP_RESOURCES_RESOURCE_FORMAT_H
#define APP_RESOURCES_RESOURCE_FORMAT_H

#include <stdint.h>

namespace be::app::resources {

inline constexpr uint32_t kBlobMagic = 0x53524542;
inline constexpr uint16_t kBlobVersion = 1;
inline constexpr uint32_t kHeaderSize = 16;
inline constexpr uint32_t kItemSize = 24;
inline constexpr uint32_t kMaxBlobSize = 64u << 20;
inline constexpr const char kResourceSection[] = ".be.resources";

inline constexpr uint32_t kVersionInfoSize = 5 * 4 + 64 + 256;
inline constexpr int32_t kAppIconId = 101;
inline constexpr int32_t kFirstTypeIconId = 102;

inline constexpr const char kSignatureName[] = "BEOS:APP_SIG";
inline constexpr const char kFlagsName[] = "BEOS:APP_FLAGS";
inline constexpr const char kVersionName[] = "BEOS:APP_VERSION";
inline constexpr const char kTypesName[] = "BEOS:FILE_TYPES";
inline constexpr const char kLargeIconPrefix[] = "BEOS:L:";
inline constexpr const char kMiniIconPrefix[] = "BEOS:M:";
inline constexpr const char kStandardIconSuffix[] = "STD_ICON";

inline constexpr uint32_t kSignatureType = 0x4d494d53;  // 'MIMS'
inline constexpr uint32_t kFlagsType = 0x41505046;      // 'APPF'
inline constexpr uint32_t kVersionType = 0x41505056;    // 'APPV'
inline constexpr uint32_t kTypesType = 0x43535452;      // 'CSTR'
inline constexpr uint32_t kLargeIconType = 0x49434f4e;  // 'ICON'
inline constexpr uint32_t kMiniIconType = 0x4d49434e;   // 'MICN'

inline uint32_t ReadLe32(const uint8_t* at)
{
	return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16
		| uint32_t(at[3]) << 24;
}

inline uint16_t ReadLe16(const uint8_t* at)
{
	return uint16_t(at[0] | at[1] << 8);
}

inline void WriteLe32(uint8_t* at, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		at[i] = uint8_t(value >> (8 * i));
}

inline void WriteLe16(uint8_t* at, uint16_t value)
{
	at[0] = uint8_t(value);
	at[1] = uint8_t(value >> 8);
}

} // namespace be::app::resources

#endif
