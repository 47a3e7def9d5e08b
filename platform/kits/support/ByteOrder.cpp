// swap_data: byte swapping of arrays of the fixed-size types.
#include <ByteOrder.h>

#include <string.h>

namespace {

// The width of one value of a type that can be swapped, 0 otherwise.
size_t SwapWidth(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_RGB_COLOR_TYPE: // four separate bytes
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_POINT_TYPE:
		case B_RECT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_OFF_T_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
			return 8;
		default:
			return 0;
	}
}

bool NeedsSwap(swap_action action)
{
	switch (action) {
		case B_SWAP_HOST_TO_LENDIAN:
		case B_SWAP_LENDIAN_TO_HOST:
			return !B_HOST_IS_LENDIAN;
		case B_SWAP_HOST_TO_BENDIAN:
		case B_SWAP_BENDIAN_TO_HOST:
			return !B_HOST_IS_BENDIAN;
		// An action that names no byte order swaps on every host.
		default:
			return true;
	}
}

template<class T, T (*Swap)(T)>
void SwapAll(void* data, size_t count)
{
	char* bytes = static_cast<char*>(data);
	for (size_t i = 0; i < count; i++) {
		T value;
		// Copying through a local value lets data start at any address, where a cast to T* would
		// need it aligned.
		memcpy(&value, bytes + i * sizeof(T), sizeof(T));
		value = Swap(value);
		memcpy(bytes + i * sizeof(T), &value, sizeof(T));
	}
}

} // namespace

extern "C" status_t swap_data(type_code type, void* data, size_t length, swap_action action)
{
	size_t width = SwapWidth(type);
	// The arguments are checked before NeedsSwap(), so a bad call fails on every host, even where
	// nothing would be swapped. Six bytes of B_INT32_TYPE are refused because 6 % 4 is 2; a NULL
	// data with length 0 passes.
	if (width == 0 || (data == NULL && length > 0) || length % width != 0)
		return B_BAD_VALUE;
	if (!NeedsSwap(action))
		return B_OK;
	if (width == 1)
		return B_OK;
	if (width == 2)
		SwapAll<uint16, __swap_int16>(data, length / 2);
	else if (width == 4)
		SwapAll<uint32, __swap_int32>(data, length / 4);
	else
		SwapAll<uint64, __swap_int64>(data, length / 8);
	return B_OK;
}

extern "C" bool is_type_swapped(type_code type)
{
	return SwapWidth(type) != 0;
}
