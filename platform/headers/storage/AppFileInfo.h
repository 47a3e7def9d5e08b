// AppFileInfo.h - BAppFileInfo, an application's identity as its
// executable carries it: signature, launch flags, supported types, version
// and icons, read from the executable's resources.
//
// The application flags live here (rather than in a header of their own)
// so that the app kit and the roster read them from the one place.
#ifndef _APP_FILE_INFO_H
#define _APP_FILE_INFO_H

#include <InterfaceDefs.h>
#include <NodeInfo.h>
#include <SupportDefs.h>


class BBitmap;
class BFile;
class BMessage;
class BResources;

// Launch behaviour, in the low bits of the application flags.
#define B_SINGLE_LAUNCH     (0x0)
#define B_MULTIPLE_LAUNCH   (0x1)
#define B_EXCLUSIVE_LAUNCH  (0x2)
#define B_LAUNCH_MASK       (0x3)
#define B_BACKGROUND_APP    (0x4)
#define B_ARGV_ONLY         (0x8)

enum version_kind {
	B_APP_VERSION_KIND,
	B_SYSTEM_VERSION_KIND
};

// version_info.variety
enum {
	B_APPV_DEVELOPMENT,
	B_APPV_ALPHA,
	B_APPV_BETA,
	B_APPV_GAMMA,
	B_APPV_GOLDEN_MASTER,
	B_APPV_FINAL
};

struct version_info {
	uint32 major;
	uint32 middle;
	uint32 minor;
	uint32 variety;
	uint32 internal;
	char short_info[64];
	char long_info[256];
};

class BAppFileInfo : public BNodeInfo {
public:
	BAppFileInfo();
	BAppFileInfo(BFile* file);
	virtual ~BAppFileInfo();

	BAppFileInfo(const BAppFileInfo&) = delete;
	BAppFileInfo& operator=(const BAppFileInfo&) = delete;

	// The file must stay open while this object uses it. A file without
	// resources still sets up (InitCheck() is B_OK); its getters then give
	// B_ENTRY_NOT_FOUND.
	status_t SetTo(BFile* file);
	status_t InitCheck() const;

	// signature holds B_MIME_TYPE_LENGTH bytes.
	status_t GetSignature(char* signature) const;
	status_t GetAppFlags(uint32* flags) const;
	status_t GetVersionInfo(version_info* info, version_kind kind) const;
	// Adds each supported type to types as a "types" string.
	status_t GetSupportedTypes(BMessage* types) const;
	bool IsSupportedType(const char* type) const;

	// The application's own icon; the bitmap must be which x which pixels
	// (B_CMAP8, or converted into its space).
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// The icon the application gives one of its types.
	status_t GetIconForType(const char* type, BBitmap* icon,
		icon_size which = B_LARGE_ICON) const;

private:
	status_t GetIconNamed(const char* name, BBitmap* icon, icon_size which) const;

	BResources* fResources;
	status_t fStatus;
};

#endif // _APP_FILE_INFO_H
