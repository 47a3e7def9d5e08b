// BMenu's scripting: the menu's own "Enabled", "Label" and "Mark" (of its
// superitem), its sub-menus ("Menu") and items ("MenuItem").
//
// Sub-menus are not handlers of a looper while closed, so the menu that
// the window resolved to walks the rest of the specifiers itself.
#include <Menu.h>

#include <AppDefs.h>
#include <Message.h>
#include <MenuItem.h>
#include <PropertyInfo.h>

#include "app/Scripting.h"

#include <string.h>

using be::app::send_script_error;
using be::app::send_script_result;

namespace {

// "MenuItem" has two rows because counting takes a direct specifier, while addressing one item
// takes an index or a name. The empty last entry has a null name, which ends the loop in
// is_menu_property, so it must stay last.
property_info kMenuProperties[] = {
	{"Enabled", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Whether the menu or item is enabled.", 0, {B_BOOL_TYPE}, {}, {}},
	{"Label", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"The label of the menu or item.", 0, {B_STRING_TYPE}, {}, {}},
	{"Mark", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Whether the menu's superitem or the item is marked.", 0, {B_BOOL_TYPE}, {}, {}},
	{"Menu", {}, {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
		"A sub-menu.", 0, {}, {}, {}},
	{"MenuItem", {B_COUNT_PROPERTIES}, {B_DIRECT_SPECIFIER}, "The number of items.", 0,
		{B_INT32_TYPE}, {}, {}},
	{"MenuItem", {}, {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
		"An item: get its label, execute invokes it, delete removes it.", 0, {}, {}, {}},
	{}
};

bool is_menu_property(const char* property)
{
	for (const property_info* info = kMenuProperties; info->name != nullptr; info++) {
		if (strcmp(info->name, property) == 0)
			return true;
	}
	return false;
}

// The item that a "Menu" or "MenuItem" specifier names in menu, or NULL.
BMenuItem* find_specified(BMenu* menu, const BMessage& specifier, bool wantSubmenu)
{
	int32 index;
	const char* name;
	switch (specifier.what) {
		case B_INDEX_SPECIFIER:
		case B_REVERSE_INDEX_SPECIFIER:
			if (specifier.FindInt32("index", &index) != B_OK)
				return nullptr;
			// Counts from the end: with 5 items, reverse index 0 becomes 4 and reverse index 4
			// becomes 0.
			if (specifier.what == B_REVERSE_INDEX_SPECIFIER)
				index = menu->CountItems() - 1 - index;
			// The index forms do not look at wantSubmenu, so the caller has to check that the item
			// has a sub-menu.
			return menu->ItemAt(index);
		case B_NAME_SPECIFIER:
			if (specifier.FindString("name", &name) != B_OK)
				return nullptr;
			for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
				// A name matches either the item's label or its sub-menu's name, which can differ
				// once the label has been changed. The first match wins.
				bool named = strcmp(item->Label(), name) == 0 || (item->Submenu() != nullptr
					&& item->Submenu()->Name() != nullptr
					&& strcmp(item->Submenu()->Name(), name) == 0);
				// When a sub-menu is wanted, a plain item with the same label is passed over
				// instead of hiding a later match.
				if (named && (!wantSubmenu || item->Submenu() != nullptr))
					return item;
			}
			return nullptr;
		default:
			return nullptr;
	}
}

// Gets or sets "Label", "Enabled" or "Mark" of item.
void answer_item_property(BMessage* message, BMenuItem* item, const char* property)
{
	BMessage reply(B_REPLY);
	bool value;
	const char* label;
	if (message->what == B_GET_PROPERTY) {
		if (strcmp(property, "Label") == 0)
			reply.AddString("result", item->Label());
		else if (strcmp(property, "Enabled") == 0)
			reply.AddBool("result", item->IsEnabled());
		else
			reply.AddBool("result", item->IsMarked());
	} else if (message->what == B_SET_PROPERTY) {
		// Missing or wrongly typed "data" is answered with B_BAD_VALUE before the item is touched.
		// What is neither "Label" nor "Enabled" is handled as "Mark", so callers must pass one of
		// these three names.
		if (strcmp(property, "Label") == 0) {
			if (message->FindString("data", &label) != B_OK)
				return send_script_error(message, B_BAD_VALUE, "A string \"data\" is needed");
			item->SetLabel(label);
		} else {
			if (message->FindBool("data", &value) != B_OK)
				return send_script_error(message, B_BAD_VALUE, "A bool \"data\" is needed");
			if (strcmp(property, "Enabled") == 0)
				item->SetEnabled(value);
			else
				item->SetMarked(value);
		}
	} else {
		return send_script_error(message, B_BAD_SCRIPT_SYNTAX, "Didn't understand the command");
	}
	send_script_result(message, &reply);
}

// What the innermost "MenuItem" specifier asks of the item, or of the menu
// for a count.
void answer_menu_item(BMessage* message, BMenu* menu, BMenuItem* item,
	const BMessage& specifier)
{
	BMessage reply(B_REPLY);
	// Counting has to come before the null check: find_specified returns null for a direct
	// specifier, so a count request arrives here without an item.
	if (message->what == B_COUNT_PROPERTIES && specifier.what == B_DIRECT_SPECIFIER) {
		reply.AddInt32("result", menu->CountItems());
		return send_script_result(message, &reply);
	}
	if (item == nullptr)
		return send_script_error(message, B_BAD_INDEX, "No such item");
	switch (message->what) {
		case B_EXECUTE_PROPERTY: {
			// The outcome of Invoke travels in the reply's "error" field, so a disabled item gives
			// a normal reply carrying B_NOT_ALLOWED.
			status_t status = item->Invoke();
			reply.AddInt32("error", status);
			break;
		}
		case B_GET_PROPERTY:
			reply.AddString("result", item->Label());
			break;
		case B_DELETE_PROPERTY:
			// The item's destructor takes it out of the menu and deletes its sub-menu as well. The
			// item must not be used after this.
			delete item;
			break;
		default:
			return send_script_error(message, B_BAD_SCRIPT_SYNTAX, "Didn't understand the command");
	}
	send_script_result(message, &reply);
}

} // namespace

BHandler* BMenu::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	// Only the names in the table are claimed; other properties go on to BView.
	if (property != nullptr && is_menu_property(property))
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BMenu::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-menu");
	return status == B_OK ? BView::GetSupportedSuites(data) : status;
}

void BMenu::MessageReceived(BMessage* message)
{
	int32 current = -1;
	BMessage specifier;
	const char* property = nullptr;
	int32 form;
	// Messages that are not scripting requests, or whose current specifier names no menu property,
	// get BView's handling.
	if (!be::app::is_scripting_request(message)
		|| message->GetCurrentSpecifier(&current, &specifier, &form, &property) != B_OK
		|| property == nullptr || !is_menu_property(property)) {
		BView::MessageReceived(message);
		return;
	}
	BMenu* menu = this;
	BMenuItem* item = nullptr;
	// Specifiers run from the outermost at the current index down to the innermost at 0. For
	// "Label" of "MenuItem" 2 of "Menu" File, index 2 moves menu to File's sub-menu, index 1 sets
	// item, and index 0 answers with the label. Each innermost branch returns, so one request gets
	// one answer.
	for (int32 i = current; i >= 0; i--) {
		if (message->FindMessage("specifiers", i, &specifier) != B_OK
			|| specifier.FindString("property", &property) != B_OK)
			return send_script_error(message, B_BAD_SCRIPT_SYNTAX, "Bad specifier");
		bool innermost = i == 0;
		// Once an item has been found, only one of its properties may follow; a further "Menu" or
		// "MenuItem" ends in the syntax error below.
		if (strcmp(property, "Menu") == 0 && item == nullptr) {
			BMenuItem* super = find_specified(menu, specifier, true);
			if (super == nullptr || super->Submenu() == nullptr)
				return send_script_error(message, B_NAME_NOT_FOUND, "No such menu");
			menu = super->Submenu();
			// A request that ends at the sub-menu itself is treated as one for its superitem's
			// label: get reads it and set changes it.
			if (innermost)
				return answer_item_property(message, super, "Label");
		} else if (strcmp(property, "MenuItem") == 0 && item == nullptr) {
			item = find_specified(menu, specifier, false);
			// The item may still be null here, as it is for a count; answer_menu_item sorts that
			// out. Further out, a missing item is an error, since the next specifier would have
			// nothing to apply to.
			if (innermost)
				return answer_menu_item(message, menu, item, specifier);
			if (item == nullptr)
				return send_script_error(message, B_BAD_INDEX, "No such item");
		} else if (innermost && specifier.what == B_DIRECT_SPECIFIER
			&& (strcmp(property, "Label") == 0 || strcmp(property, "Enabled") == 0
				|| strcmp(property, "Mark") == 0)) {
			// Without an item the property belongs to the superitem of the menu reached so far. A
			// menu at the top of its chain has none, so the request is refused.
			BMenuItem* target = item != nullptr ? item : menu->Superitem();
			if (target == nullptr)
				return send_script_error(message, B_BAD_SCRIPT_SYNTAX, "The menu has no item");
			return answer_item_property(message, target, property);
		} else {
			return send_script_error(message, B_BAD_SCRIPT_SYNTAX,
				"Didn't understand the specifier(s)");
		}
	}
}
