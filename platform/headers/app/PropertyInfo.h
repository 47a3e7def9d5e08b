// PropertyInfo.h - tables of the scripting properties a handler answers.
#ifndef _PROPERTY_INFO_H
#define _PROPERTY_INFO_H

#include <SupportDefs.h>
#include <TypeConstants.h>

class BMessage;

struct compound_type {
	struct field_pair {
		const char* name;
		type_code type;
	};
	field_pair pairs[5];
};

// commands and specifiers end at the first 0; an empty list accepts any.
struct property_info {
	const char* name;
	uint32 commands[10];
	uint32 specifiers[10];
	const char* usage;
	uint32 extra_data;
	uint32 types[10];
	compound_type ctypes[3];
	uint32 _reserved[10];
};

enum value_kind {
	B_COMMAND_KIND = 0,
	B_TYPE_CODE_KIND = 1
};

struct value_info {
	const char* name;
	uint32 value;
	value_kind kind;
	const char* usage;
	uint32 extra_data;
	uint32 _reserved[10];
};

class BPropertyInfo {
public:
	// The tables end with an entry whose name is NULL; they are not copied.
	BPropertyInfo(property_info* properties = NULL, value_info* values = NULL,
		bool freeOnDelete = false);
	virtual ~BPropertyInfo();

	// The index of the property that message's specifier names, with a
	// command it takes (checked for index 0, the innermost specifier only)
	// and a specifier form it takes; -1 for none. data, when given,
	// receives the entry's extra_data.
	virtual int32 FindMatch(BMessage* message, int32 index, BMessage* specifier, int32 form,
		const char* property, void* data = NULL) const;

	const property_info* Properties() const { return fProperties; }
	const value_info* Values() const { return fValues; }
	int32 CountProperties() const;
	int32 CountValues() const;

private:
	BPropertyInfo(const BPropertyInfo&) = delete;
	BPropertyInfo& operator=(const BPropertyInfo&) = delete;

	property_info* fProperties;
	value_info* fValues;
	bool fFreeOnDelete;
};

#endif // _PROPERTY_INFO_H
