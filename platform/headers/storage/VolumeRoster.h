// VolumeRoster.h - BVolumeRoster, the mounted volumes.
#ifndef _VOLUME_ROSTER_H
#define _VOLUME_ROSTER_H

#include <Volume.h>

namespace be::storage {
struct DeviceList;
}

class BVolumeRoster {
public:
	BVolumeRoster();
	~BVolumeRoster();

	// Every mounted volume once (one per device number, in mount order),
	// then B_BAD_VALUE. The list is taken at the first call after
	// construction or Rewind().
	status_t GetNextVolume(BVolume* volume);
	void Rewind();

	// There is no boot volume as such here: it is the volume holding the
	// user's home folder, where Desktop, Trash and settings live.
	status_t GetBootVolume(BVolume* volume);

	BVolumeRoster(const BVolumeRoster&) = delete;
	BVolumeRoster& operator=(const BVolumeRoster&) = delete;

private:
	int32 fCookie;
	be::storage::DeviceList* fDevices;
};

#endif // _VOLUME_ROSTER_H
