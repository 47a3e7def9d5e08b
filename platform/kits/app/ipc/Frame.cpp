/*
 * Turns a frame header into its fixed 40 bytes and back. Encoding and decoding use the same
 * offsets, so a change to one needs the same change in the other. Decoding makes its checks before
 * it writes to the caller's header, which therefore stays as it was on failure.
 */
#include "app/ipc/Frame.h"

namespace be::ipc {

namespace {

// The platform runs on little-endian machines, but the layout is fixed
// whatever the host, so the bytes are placed one by one.
void Put16(uint8* at, uint16 value)
{
	at[0] = uint8(value);
	at[1] = uint8(value >> 8);
}

void Put32(uint8* at, uint32 value)
{
	for (int i = 0; i < 4; i++)
		at[i] = uint8(value >> (8 * i));
}

void Put64(uint8* at, uint64 value)
{
	for (int i = 0; i < 8; i++)
		at[i] = uint8(value >> (8 * i));
}

uint16 Get16(const uint8* at)
{
	return uint16(at[0] | (at[1] << 8));
}

uint32 Get32(const uint8* at)
{
	uint32 value = 0;
	// Goes from the highest byte down, each shift making room for the next lower one: bytes 01 02
	// 00 00 give 0x0201, or 513.
	for (int i = 3; i >= 0; i--)
		value = (value << 8) | at[i];
	return value;
}

uint64 Get64(const uint8* at)
{
	uint64 value = 0;
	for (int i = 7; i >= 0; i--)
		value = (value << 8) | at[i];
	return value;
}

bool KnownKind(uint8 kind)
{
	// Relies on the kinds being consecutive, from 1 to 3; one added after kNoReply must also move
	// the upper bound.
	return kind >= uint8(FrameKind::kMessage) && kind <= uint8(FrameKind::kNoReply);
}

} // namespace

void EncodeFrameHeader(const FrameHeader& header, uint8* bytes)
{
	Put32(bytes + 0, kFrameMagic);
	bytes[4] = kFrameVersion;
	bytes[5] = uint8(header.kind);
	Put16(bytes + 6, header.flags);
	Put64(bytes + 8, header.requestId);
	// Tokens keep their bit pattern: -1 travels as four FF bytes and is -1 again after decoding.
	Put32(bytes + 16, uint32(header.looper));
	Put32(bytes + 20, uint32(header.handler));
	Put32(bytes + 24, uint32(header.replyTo.team));
	Put32(bytes + 28, uint32(header.replyTo.looper));
	Put32(bytes + 32, uint32(header.replyTo.handler));
	Put32(bytes + 36, header.payloadLength);
}

status_t DecodeFrameHeader(const uint8* bytes, FrameHeader* header)
{
	if (Get32(bytes) != kFrameMagic || bytes[4] != kFrameVersion || !KnownKind(bytes[5]))
		return B_BAD_DATA;
	uint16 flags = Get16(bytes + 6);
	if ((flags & ~kKnownFlags) != 0)
		return B_BAD_DATA;
	uint32 length = Get32(bytes + 36);
	// The limit itself is accepted: 16777216 passes, 16777217 does not.
	if (length > kMaxPayloadSize)
		return B_BAD_VALUE;
	header->kind = FrameKind(bytes[5]);
	header->flags = flags;
	header->requestId = Get64(bytes + 8);
	header->looper = int32(Get32(bytes + 16));
	header->handler = int32(Get32(bytes + 20));
	header->replyTo.team = int32(Get32(bytes + 24));
	header->replyTo.looper = int32(Get32(bytes + 28));
	header->replyTo.handler = int32(Get32(bytes + 32));
	header->payloadLength = length;
	return B_OK;
}

} // namespace be::ipc
