// The folder's look as the user makes it from the menus: the background
// colour, a PNG image as the background (tiled, centred or scaled), a PNG
// image as the folder's own icon, large or mini icons. Each choice is
// written to the folder's attributes before the window shows it, so that
// what the window shows is what a copy of the folder will show.
#include "PoseView.h"

#include "Alerts.h"
#include "BackgroundAttribute.h"
#include "IconFromImage.h"
#include "LookAttributes.h"
#include "PngImage.h"
#include "TrackerDefs.h"

#include <TypeConstants.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace tracker {

namespace {

// The label colour that reads on a background: black, or white on dark.
bool is_dark(rgb_color color)
{
	return color.red * 299 + color.green * 587 + color.blue * 114 < 128 * 1000;
}

void alert_not_kept(const char* what, status_t status)
{
	char text[200];
	snprintf(text, sizeof(text), "The %s could not be kept with the folder: %s.", what,
		strerror(status));
	show_alert(text);
}

} // namespace

void PoseView::_ReadLook()
{
	rgb_color color = kBackgroundColors[0].color;
	read_view_color(fFolder, &color);
	SetViewColor(color);
	SetLowColor(color);
	BackgroundImage image;
	if (read_background_image(fFolder, &image))
		fBackground.SetImage(image);
	else
		fBackground.SetPlacement(ImagePlacement::kTiled);
}

FolderLook PoseView::Look() const
{
	return FolderLook{ViewColor(), fBackground.HasImage(), fBackground.Placement(),
		fLayout.IconSize()};
}

bool PoseView::_HandleLookCommand(BMessage* message)
{
	const void* data = nullptr;
	ssize_t size = 0;
	int32 value = 0;
	switch (message->what) {
		case kSetViewColor:
			if (message->FindData("color", B_RGB_COLOR_TYPE, &data, &size) == B_OK
				&& size == sizeof(rgb_color))
				SetBackgroundColor(*static_cast<const rgb_color*>(data));
			return true;
		case kUseImageAsBackground:
			UseSelectionAsBackground();
			return true;
		case kSetImagePlacement:
			if (message->FindInt32("placement", &value) == B_OK && value > 0
				&& value <= int32(ImagePlacement::kScaled))
				SetImagePlacement(ImagePlacement(value));
			return true;
		case kRemoveBackgroundImage:
			RemoveBackgroundImage();
			return true;
		case kUseImageAsFolderIcon:
			UseSelectionAsFolderIcon();
			return true;
		case kSetIconSize:
			if (message->FindInt32("size", &value) == B_OK)
				SetIconSize(value);
			return true;
	}
	return false;
}

status_t PoseView::SetBackgroundColor(rgb_color color)
{
	color.alpha = 255;
	status_t status = write_view_color(fFolder, color);
	if (status != B_OK) {
		alert_not_kept("background colour", status);
		return status;
	}
	SetViewColor(color);
	SetLowColor(color);
	_LookChanged();
	return B_OK;
}

status_t PoseView::UseSelectionAsBackground()
{
	BackgroundImage image;
	status_t status = _ReadSelectedImage(&image);
	if (status != B_OK)
		return status;
	image.placement = fBackground.Placement() == ImagePlacement::kAtLeftTop
		? ImagePlacement::kTiled : fBackground.Placement();
	status = _StoreBackground(image);
	if (status != B_OK)
		return status;
	fBackground.SetImage(image);
	_LookChanged();
	return B_OK;
}

status_t PoseView::SetImagePlacement(ImagePlacement placement)
{
	if (fBackground.HasImage()) {
		BackgroundImage image = fBackground.Image();
		image.placement = placement;
		status_t status = _StoreBackground(image);
		if (status != B_OK)
			return status;
	}
	fBackground.SetPlacement(placement);
	_LookChanged();
	return B_OK;
}

status_t PoseView::RemoveBackgroundImage()
{
	status_t status = remove_background_image(fFolder);
	if (status != B_OK) {
		alert_not_kept("background without its image", status);
		return status;
	}
	fBackground.Clear();
	_LookChanged();
	return B_OK;
}

// The window's folder takes the icon: the image is picked among the
// folder's entries, and the folder is what the window is about. Its
// parent's window follows the icon attributes as they change.
status_t PoseView::UseSelectionAsFolderIcon()
{
	ArgbImage image;
	status_t status = _ReadSelectedImage(&image);
	if (status != B_OK)
		return status;
	status = set_icons_from_image(fFolder, image);
	if (status != B_OK)
		alert_not_kept("folder's icon", status);
	return status;
}

status_t PoseView::SetIconSize(int32 size)
{
	if (size != 16 && size != 32)
		return B_BAD_VALUE;
	if (size == fLayout.IconSize())
		return B_OK;
	status_t status = write_icon_size(fFolder, size);
	if (status != B_OK) {
		alert_not_kept("icon size", status);
		return status;
	}
	fLayout = PoseLayout(size);
	_Relayout();
	_LookChanged();
	return B_OK;
}

// The one selected entry, read as a PNG image; an alert tells why not.
status_t PoseView::_ReadSelectedImage(ArgbImage* image)
{
	const Pose* selected = nullptr;
	int32 count = 0;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected()) {
			selected = pose.get();
			count++;
		}
	}
	if (count != 1) {
		show_alert("Select one PNG image in the window first.");
		return B_BAD_VALUE;
	}
	entry_ref ref = RefFor(*selected);
	status_t status = read_png(ref, image);
	if (status == B_OK)
		return B_OK;
	char text[B_FILE_NAME_LENGTH + 160];
	if (status == B_BAD_DATA) {
		snprintf(text, sizeof(text),
			"\"%s\" cannot be used: it is not a PNG image that the Tracker can read.",
			selected->Name());
	} else if (status == B_BAD_VALUE) {
		snprintf(text, sizeof(text),
			"\"%s\" cannot be used: it is larger than %u by %u pixels.", selected->Name(),
			unsigned(kMaxPngSide), unsigned(kMaxPngSide));
	} else {
		snprintf(text, sizeof(text), "\"%s\" could not be read: %s.", selected->Name(),
			strerror(status));
	}
	show_alert(text);
	return status;
}

// A volume keeps a few kilobytes of attributes on a file (ext4 one block):
// an image too large for that is told as such.
status_t PoseView::_StoreBackground(const BackgroundImage& image)
{
	status_t status = write_background_image(fFolder, image);
	if (status == B_OK)
		return B_OK;
	if (status == B_FILE_TOO_LARGE || status == B_DEVICE_FULL) {
		char text[240];
		snprintf(text, sizeof(text),
			"The image (%u by %u pixels) is too large to be kept with the folder: this "
			"volume does not hold that much in a folder's attributes. A smaller image, "
			"tiled, will do.", unsigned(image.width), unsigned(image.height));
		show_alert(text);
	} else {
		alert_not_kept("background image", status);
	}
	return status;
}

// Drawn anew, and the menus' marks follow.
void PoseView::_LookChanged()
{
	Invalidate();
	if (Window() != nullptr)
		Window()->PostMessage(kLookChanged);
}

// What the window shows of the view unscrolled: a centred or scaled image
// is fitted to it.
BRect PoseView::_BackgroundArea() const
{
	BRect bounds = Bounds();
	return BRect(0, 0, bounds.Width(), bounds.Height());
}

rgb_color PoseView::_LabelColor() const
{
	return is_dark(ViewColor()) ? rgb_color{255, 255, 255, 255} : rgb_color{0, 0, 0, 255};
}

// Poses the reader made at another size than the view now shows.
void PoseView::_FitIcons(std::vector<std::unique_ptr<Pose>>& poses)
{
	if (fReaderIconSize == fLayout.IconSize())
		return;
	for (std::unique_ptr<Pose>& pose : poses)
		_RefreshIcon(*pose, fLayout.IconSize());
}

void PoseView::_RefreshIcon(Pose& pose, int32 size)
{
	entry_ref ref = RefFor(pose);
	BEntry entry(&ref);
	std::unique_ptr<Pose> fresh = FolderReader::MakePose(entry, size);
	if (fresh)
		pose.SetIcon(fresh->Icon());
}

// Every pose at the layout's icon size: the stored places kept, the
// others on the first free grid places, in the order they came.
void PoseView::_Relayout()
{
	if (fRenameField != nullptr)
		_EndRename(true);
	fLayout.SetViewWidth(Bounds().Width());
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		_RefreshIcon(*pose, fLayout.IconSize());
		if (pose->HasStoredLocation())
			fLayout.Occupy(pose->Location());
	}
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (!pose->HasStoredLocation())
			_TakeGridPlace(*pose);
		BRect frame = fLayout.PoseFrame(pose->Location());
		fExtent = pose->Index() == 0 ? frame : fExtent | frame;
	}
	_UpdateScrollBars();
}

} // namespace tracker
