// BTextView's editing of its one line, without a window: what Insert,
// Delete, Select and SetMaxBytes leave, with multi-byte characters.
#include <gtest/gtest.h>

#include <TextView.h>

#include <string>

namespace {

BTextView* MakeField(const char* text)
{
	BTextView* field = new BTextView(BRect(0, 0, 99, 19), "field", BRect(2, 1, 97, 18),
		B_FOLLOW_NONE, 0);
	field->SetText(text);
	return field;
}

} // namespace

TEST(TextViewTest, InsertReplacesTheSelectionAndStopsAtALineBreak)
{
	BTextView* field = MakeField("été");
	int32 start, end;
	field->GetSelection(&start, &end);
	EXPECT_EQ(start, 5);
	EXPECT_EQ(end, 5);
	field->Select(2, 3);  // "t"
	field->Insert("oo\nrest");
	EXPECT_STREQ(field->Text(), "éooé");
	field->GetSelection(&start, &end);
	EXPECT_EQ(start, 4);
	EXPECT_EQ(end, 4);
	// A selection that would split "é" takes all of it.
	field->Select(1, 1);
	field->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	field->SelectAll();
	field->Delete();
	EXPECT_STREQ(field->Text(), "");
	EXPECT_EQ(field->TextLength(), 0);
	delete field;
}

TEST(TextViewTest, TheByteLimitCutsBetweenCharacters)
{
	BTextView* field = MakeField("");
	field->SetMaxBytes(4);
	field->Insert("aéé");  // 5 bytes: the second é does not fit
	EXPECT_STREQ(field->Text(), "aé");
	field->Insert("b");
	EXPECT_STREQ(field->Text(), "aéb");
	field->Insert("c");
	EXPECT_STREQ(field->Text(), "aéb");
	field->SetMaxBytes(2);
	EXPECT_STREQ(field->Text(), "a");
	field->Delete(0, 100);
	EXPECT_STREQ(field->Text(), "");
	delete field;
}
