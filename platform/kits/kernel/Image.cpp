// Add-on images on the dynamic loader.
//
// Each load_add_on gives a new id for one dlopen handle; the loader counts
// the handles of one file itself. Symbols are looked up in the image alone:
// dlsym would also answer with whatever a library the add-on needs defines,
// which BeOS never did.
#include <image.h>

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace {

class ImageTable {
public:
	image_id Add(void* handle)
	{
		std::lock_guard<std::mutex> guard(fLock);
		const image_id id = fNextId++;
		fHandles[id] = handle;
		return id;
	}

	// The handle of an image, removed from the table.
	void* Take(image_id id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fHandles.find(id);
		if (found == fHandles.end())
			return NULL;
		void* handle = found->second;
		fHandles.erase(found);
		return handle;
	}

	void* Find(image_id id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fHandles.find(id);
		return found == fHandles.end() ? NULL : found->second;
	}

private:
	std::mutex fLock;
	std::map<image_id, void*> fHandles;
	image_id fNextId = 1;
};

ImageTable& Images()
{
	static ImageTable* table = new ImageTable;
	return *table;
}

status_t Refuse(const char* path, status_t status, const char* reason)
{
	_debugPrintf("load_add_on: %s: %s\n", path, reason);
	return status;
}

// What the file itself says before the loader tries it: whether it is
// there, readable, and an ELF file at all.
status_t CheckFile(const char* path)
{
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return Refuse(path, errno_to_status(errno), strerror(errno));
	struct stat st;
	char magic[SELFMAG];
	const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
	const bool elf = regular && read(fd, magic, SELFMAG) == SELFMAG
		&& memcmp(magic, ELFMAG, SELFMAG) == 0;
	close(fd);
	if (!regular)
		return Refuse(path, B_NOT_AN_EXECUTABLE, "not a regular file");
	if (!elf)
		return Refuse(path, B_NOT_AN_EXECUTABLE, "not an ELF image");
	return B_OK;
}

// The loader tells why only in words.
status_t LoaderStatus(const char* reason)
{
	if (strstr(reason, "cannot open shared object file") != NULL)
		return B_MISSING_LIBRARY;
	if (strstr(reason, "undefined symbol") != NULL)
		return B_MISSING_SYMBOL;
	return B_NOT_AN_EXECUTABLE;
}

bool IsOfType(const ElfW(Sym)* symbol, int32 symbolType)
{
	const int type = ELF64_ST_TYPE(symbol->st_info);
	const bool text = type == STT_FUNC || type == STT_GNU_IFUNC;
	const bool data = type == STT_OBJECT || type == STT_COMMON;
	switch (symbolType) {
		case B_SYMBOL_TYPE_TEXT:
			return text;
		case B_SYMBOL_TYPE_DATA:
			return data;
		case B_SYMBOL_TYPE_ANY:
			return text || data;
		default:
			return false;
	}
}

} // namespace

extern "C" image_id load_add_on(const char* path)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	status_t status = CheckFile(path);
	if (status != B_OK)
		return status;

	// A name without a slash would be looked for along the library path;
	// an add-on's path is a path like any other.
	std::string file(path);
	if (file.find('/') == std::string::npos)
		file = "./" + file;
	void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == NULL) {
		const char* reason = dlerror();
		return Refuse(path, LoaderStatus(reason), reason);
	}
	return Images().Add(handle);
}

extern "C" status_t unload_add_on(image_id image)
{
	void* handle = Images().Take(image);
	if (handle == NULL)
		return B_BAD_IMAGE_ID;
	dlclose(handle);
	return B_OK;
}

extern "C" status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
	void** location)
{
	void* handle = Images().Find(image);
	if (handle == NULL)
		return B_BAD_IMAGE_ID;
	if (name == NULL || location == NULL)
		return B_BAD_VALUE;

	struct link_map* image_map = NULL;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &image_map) != 0)
		return B_BAD_IMAGE_ID;
	dlerror();
	void* address = dlsym(handle, name);
	if (address == NULL)
		return B_MISSING_SYMBOL;

	Dl_info info;
	struct link_map* owner = NULL;
	void* symbol = NULL;
	if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0
		|| owner != image_map || dladdr1(address, &info, &symbol, RTLD_DL_SYMENT) == 0
		|| symbol == NULL || !IsOfType(static_cast<const ElfW(Sym)*>(symbol), symbolType))
		return B_MISSING_SYMBOL;
	*location = address;
	return B_OK;
}
