// What other kits may do to a message beyond its public interface.
#ifndef APP_MESSAGE_PRIVATE_H
#define APP_MESSAGE_PRIVATE_H

#include <Message.h>

#include <memory>

namespace be::app {

class ReplyTarget;

// Marks a message as dropped at screenPoint (screen coordinates), offset
// being where in the dragged image the pointer held it. The interface kit
// calls this before delivering a drop.
void message_set_dropped(BMessage* message, BPoint screenPoint, BPoint offset);

// The message's reply target: set by whoever delivers a message (the
// transport for messages from another team), read by whoever forwards one.
std::shared_ptr<ReplyTarget> message_reply_target(const BMessage& message);
void message_set_reply_target(BMessage* message, std::shared_ptr<ReplyTarget> target);

} // namespace be::app

#endif
