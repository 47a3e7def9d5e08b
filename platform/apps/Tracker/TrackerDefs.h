// What the Tracker's parts share: its signature and its message codes.
#ifndef TRACKER_TRACKER_DEFS_H
#define TRACKER_TRACKER_DEFS_H

#include <SupportDefs.h>

namespace tracker {

inline constexpr char kTrackerSignature[] = "application/x-vnd.Be-TRAK";

// Scripting: sent to a window's "Poses", arranges its icons in a grid in
// the order of their names and stores their places.
inline constexpr uint32 kCleanUp = 'Tcla';
// A specifier kind of the Tracker's own: "refs" names the entries.
inline constexpr uint32 kRefSpecifier = 'sref';

// From a folder's reader to its icon view: "batch" (pointer) holds new
// poses, "done" (bool) tells that the folder has been read to its end.
inline constexpr uint32 kPoseBatch = 'Tpbt';
// To the application: "refs" are folders to open.
inline constexpr uint32 kOpenFolders = 'Topn';
// From the icon view to its window: the folder's new "name".
inline constexpr uint32 kFolderRenamed = 'Tren';
// To a folder window: come to the front (its folder was asked for again).
inline constexpr uint32 kBringToFront = 'Tfrn';

// The user's commands on a folder window's icons (menus, shortcuts, keys).
inline constexpr uint32 kSelectAll = 'Tsla';
inline constexpr uint32 kOpenSelection = 'Tops';
inline constexpr uint32 kOpenParent = 'Topp';
inline constexpr uint32 kNewFolder = 'Tnfo';
inline constexpr uint32 kMoveToTrash = 'Tmtt';
inline constexpr uint32 kRename = 'Trnm';
// From the Add-ons menu: the add-on's "path" (string).
inline constexpr uint32 kLaunchAddOn = 'Tado';
// The Trash: put the selection back, delete everything (after asking),
// open the Trash window (to the application).
inline constexpr uint32 kRestore = 'Trst';
inline constexpr uint32 kEmptyTrash = 'Tetr';
inline constexpr uint32 kOpenTrash = 'Totr';
// From the field over a name being edited to its icon view.
inline constexpr uint32 kRenameDone = 'Trnd';
inline constexpr uint32 kRenameCancelled = 'Trnc';

// The folder's look (the Background and Window menus): a "color"
// (B_RGB_COLOR_TYPE); the selected image as the background, or as the
// folder's icon; the image's "placement" (int32, ImagePlacement); no
// image; the icons' "size" (int32, 32 or 16).
inline constexpr uint32 kSetViewColor = 'Tsvc';
inline constexpr uint32 kUseImageAsBackground = 'Tsbi';
inline constexpr uint32 kSetImagePlacement = 'Tsip';
inline constexpr uint32 kRemoveBackgroundImage = 'Trbi';
inline constexpr uint32 kUseImageAsFolderIcon = 'Tsfi';
inline constexpr uint32 kSetIconSize = 'Tsis';
// From the icon view to its window: the look changed, the marks follow.
inline constexpr uint32 kLookChanged = 'Tlch';

} // namespace tracker

#endif
