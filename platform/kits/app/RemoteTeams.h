// What the app kit's parts share about reaching other teams.
//
// A messenger made from a signature does not know the token of the other
// application's looper, so it names the application itself with
// kApplicationToken; the receiving team puts the message into its be_app.
#ifndef APP_REMOTE_TEAMS_H
#define APP_REMOTE_TEAMS_H

#include <Messenger.h>

namespace be::app {

inline constexpr int32 kApplicationToken = -3;

// Starts the team's listener (once; later calls are cheap).
status_t team_listen();

// The looper token that kApplicationToken stands for in this team
// (B_NULL_TOKEN while there is no application).
void set_application_token(int32 token);
int32 application_token();

// The application of a team, aimed at its preferred handler: be_app's
// messenger for this team.
BMessenger application_messenger(team_id team);

} // namespace be::app

#endif
