// ByteOrder.h - conversions between the host's byte order and little- or
// big-endian data.
#ifndef _BYTEORDER_H
#define _BYTEORDER_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Both macros are defined on either host, as 1 or 0, so test them with #if; #ifdef would hold
// everywhere.
#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0
#else
#define B_HOST_IS_LENDIAN 0
#define B_HOST_IS_BENDIAN 1
#endif

typedef enum {
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS
} swap_action;

#ifdef __cplusplus
extern "C" {
#endif

// Swaps an array of values of a fixed-size type in place (B_BAD_VALUE for
// a type without a fixed layout).
status_t swap_data(type_code type, void* data, size_t length, swap_action action);
// Whether swap_data knows the type.
bool is_type_swapped(type_code type);

#ifdef __cplusplus
}
#endif

// The argument is converted to the parameter's unsigned type before the swap, so a wider value
// loses its upper bits first. 0x1234 becomes 0x3412.
static inline uint16 __swap_int16(uint16 value) { return __builtin_bswap16(value); }
static inline uint32 __swap_int32(uint32 value) { return __builtin_bswap32(value); }
static inline uint64 __swap_int64(uint64 value) { return __builtin_bswap64(value); }

// The result is a float only in type: 1.0f (0x3F800000) comes back with the bits 0x0000803F. Swap
// it back before doing arithmetic with it.
static inline float __swap_float(float value)
{
	// The union gives access to the bit pattern; a plain cast to uint32 would convert the number
	// instead, turning 1.5f into 1.
	union { float f; uint32 u; } bits;
	bits.f = value;
	bits.u = __builtin_bswap32(bits.u);
	return bits.f;
}

static inline double __swap_double(double value)
{
	union { double d; uint64 u; } bits;
	bits.d = value;
	bits.u = __builtin_bswap64(bits.u);
	return bits.d;
}

#if B_HOST_IS_LENDIAN
// The casts give the same result type as the swapping forms, so an int16 of -1 comes out as 65535
// on either kind of host until it is stored in an int16 again.
#define B_HOST_TO_LENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_LENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_LENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_LENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_LENDIAN_DOUBLE(x) ((double)(x))
#define B_HOST_TO_BENDIAN_INT16(x) __swap_int16(x)
// 0x12345678 becomes 0x78563412, which a little-endian host stores as the bytes 12 34 56 78, the
// big-endian order.
#define B_HOST_TO_BENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_BENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_BENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_BENDIAN_DOUBLE(x) __swap_double(x)
#else
#define B_HOST_TO_LENDIAN_INT16(x) __swap_int16(x)
#define B_HOST_TO_LENDIAN_INT32(x) __swap_int32(x)
#define B_HOST_TO_LENDIAN_INT64(x) __swap_int64(x)
#define B_HOST_TO_LENDIAN_FLOAT(x) __swap_float(x)
#define B_HOST_TO_LENDIAN_DOUBLE(x) __swap_double(x)
#define B_HOST_TO_BENDIAN_INT16(x) ((uint16)(x))
#define B_HOST_TO_BENDIAN_INT32(x) ((uint32)(x))
#define B_HOST_TO_BENDIAN_INT64(x) ((uint64)(x))
#define B_HOST_TO_BENDIAN_FLOAT(x) ((float)(x))
#define B_HOST_TO_BENDIAN_DOUBLE(x) ((double)(x))
#endif

// Swapping is its own inverse.
#define B_LENDIAN_TO_HOST_INT16(x) B_HOST_TO_LENDIAN_INT16(x)
#define B_LENDIAN_TO_HOST_INT32(x) B_HOST_TO_LENDIAN_INT32(x)
#define B_LENDIAN_TO_HOST_INT64(x) B_HOST_TO_LENDIAN_INT64(x)
#define B_LENDIAN_TO_HOST_FLOAT(x) B_HOST_TO_LENDIAN_FLOAT(x)
#define B_LENDIAN_TO_HOST_DOUBLE(x) B_HOST_TO_LENDIAN_DOUBLE(x)
// Expands to whichever form the host's branch chose above, so reading needs no host test of its
// own.
#define B_BENDIAN_TO_HOST_INT16(x) B_HOST_TO_BENDIAN_INT16(x)
#define B_BENDIAN_TO_HOST_INT32(x) B_HOST_TO_BENDIAN_INT32(x)
#define B_BENDIAN_TO_HOST_INT64(x) B_HOST_TO_BENDIAN_INT64(x)
#define B_BENDIAN_TO_HOST_FLOAT(x) B_HOST_TO_BENDIAN_FLOAT(x)
#define B_BENDIAN_TO_HOST_DOUBLE(x) B_HOST_TO_BENDIAN_DOUBLE(x)

#endif // _BYTEORDER_H
