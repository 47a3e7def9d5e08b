// The display readied for an application's first window while the
// application starts: its connection, and the fonts the kit's views draw
// with.
#include <Font.h>

#include "app/AppPrivate.h"
#include "interface/DisplayBackend.h"
#include "interface/FontDescription.h"

void be::app::application_prepare_display()
{
	be::interface::PrepareDisplay({ be::interface::font_description(*be_plain_font),
		be::interface::font_description(*be_bold_font) });
}
