/*
 * Steps through the mounted volumes and finds the one that holds the user's home folder, which
 * serves as the boot volume. The first GetNextVolume() takes a snapshot of the devices, each once,
 * and fCookie indexes it; Rewind() drops it, so the next call reads the mounts anew.
 */
#include <VolumeRoster.h>

#include "storage/MountTable.h"
#include "storage/UserFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace be::storage {

struct DeviceList {
	std::vector<dev_t> devices;
};

} // namespace be::storage

BVolumeRoster::BVolumeRoster()
	: fCookie(0), fDevices(NULL)
{
}

BVolumeRoster::~BVolumeRoster()
{
	delete fDevices;
}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == NULL)
		return B_BAD_VALUE;
	if (fDevices == NULL) {
		fDevices = new be::storage::DeviceList;
		for (const be::storage::Mount& mount : be::storage::read_mounts()) {
			std::vector<dev_t>& devices = fDevices->devices;
			if (std::find(devices.begin(), devices.end(), mount.device) == devices.end())
				devices.push_back(mount.device);
		}
	}
	// A device unmounted since the snapshot fails in SetTo() and is skipped; B_BAD_VALUE marks the
	// end.
	while (size_t(fCookie) < fDevices->devices.size()) {
		if (volume->SetTo(fDevices->devices[fCookie++]) == B_OK)
			return B_OK;
	}
	return B_BAD_VALUE;
}

void BVolumeRoster::Rewind()
{
	delete fDevices;
	fDevices = NULL;
	fCookie = 0;
}

status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == NULL)
		return B_BAD_VALUE;
	struct stat st;
	if (stat(be::storage::home_folder().c_str(), &st) != 0)
		return errno_to_status(errno);
	return volume->SetTo(st.st_dev);
}
