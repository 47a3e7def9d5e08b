// The frame that carries one message, reply or no-reply between teams.
//
// Wire layout, every field little-endian, 40 bytes before the payload:
//
//   offset size  field
//        0    4  magic 0x50494542 ("BEIP" read as bytes)
//        4    1  version (1)
//        5    1  kind (FrameKind)
//        6    2  flags (kWantsReply, kHasReplyTarget)
//        8    8  request id: chosen by the sender, unique on its connection;
//                a reply or no-reply repeats the id of the request it answers
//       16    4  target looper token
//       20    4  target handler token
//       24    4  reply-to team      } where an asynchronous answer goes
//       28    4  reply-to looper    } (meaningful with kHasReplyTarget)
//       32    4  reply-to handler   }
//       36    4  payload length (at most kMaxPayloadSize)
//       40       payload bytes
//
// The payload is opaque here: the app kit puts a flattened message in it.
#ifndef APP_IPC_FRAME_H
#define APP_IPC_FRAME_H

#include <OS.h>
#include <SupportDefs.h>

namespace be::ipc {

inline constexpr uint32 kFrameMagic = 0x50494542;
inline constexpr uint8 kFrameVersion = 1;
inline constexpr size_t kFrameHeaderSize = 40;
// Beyond this a peer is considered broken (or hostile) and dropped.
inline constexpr uint32 kMaxPayloadSize = 16u << 20;

enum class FrameKind : uint8 {
	kMessage = 1,
	// An answer: on the requesting connection for a waiting sender, or sent
	// to the reply-to team for an asynchronous one.
	kReply = 2,
	// The request was dropped unanswered: the waiting sender makes a
	// B_NO_REPLY message of it. Carries no payload.
	kNoReply = 3,
};

enum : uint16 {
	// The sender waits on this connection for the frame with the same id.
	kWantsReply = 0x0001,
	// The reply-to fields name a handler that takes the answer later.
	kHasReplyTarget = 0x0002,
	kKnownFlags = kWantsReply | kHasReplyTarget,
};

// A looper/handler of some team, by tokens.
struct Address {
	team_id team = -1;
	int32 looper = -1;
	int32 handler = -1;
};

struct FrameHeader {
	FrameKind kind = FrameKind::kMessage;
	uint16 flags = 0;
	uint64 requestId = 0;
	int32 looper = -1;
	int32 handler = -1;
	Address replyTo;
	uint32 payloadLength = 0;
};

void EncodeFrameHeader(const FrameHeader& header, uint8* bytes);

// B_BAD_DATA for a wrong magic, version, kind or unknown flags; B_BAD_VALUE
// for a payload above kMaxPayloadSize.
status_t DecodeFrameHeader(const uint8* bytes, FrameHeader* header);

} // namespace be::ipc

#endif
