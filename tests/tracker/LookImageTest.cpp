// The pieces a folder's look is made from, without a display: PNG files
// read in every form, pictures made into palette icons, and the
// background image attribute with its placement.
#include "PngFiles.h"

#include "BackgroundAttribute.h"
#include "IconFromImage.h"
#include "LookAttributes.h"
#include "PngImage.h"

#include <InterfaceDefs.h>
#include <Node.h>
#include <TypeConstants.h>

#include <ScratchHome.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace tracker_test;

namespace {

// The status is not looked at: one case passes the name of a file that does not exist, and it is
// read_png that must answer for it.
entry_ref RefOf(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

uint8 IndexOf(uint32 rgb)
{
	// The map is indexed by the top five bits of each channel, red highest: for 0xff0000 that is
	// (255 >> 3) << 10 = 31744. The masks drop the alpha byte, so callers may pass 0xffff0000 or
	// 0xff0000 alike.
	return system_colors()->index_map[(((rgb >> 16) & 0xff) >> 3) << 10
		| (((rgb >> 8) & 0xff) >> 3) << 5 | ((rgb & 0xff) >> 3)];
}

std::string Folder()
{
	// Made at the first call and then shared by the PngImageTest tests in one run, so their file
	// names must stay distinct.
	static std::string folder = testlib::MakeScratchDir("look");
	return folder;
}

} // namespace

TEST(PngImageTest, EveryFormReadsAsTheSamePixels)
{
	// Two colours per picture and a pixel of half transparency, where the
	// form has an alpha channel (grey and plain RGB are opaque).
	PngPicture picture = Halves(6, 5, 0xff204060, 0xff80a0c0);
	// Index 7 is the second pixel of the second row, 1 * 6 + 1, well inside the red-side half of
	// the picture and away from its edge.
	picture.pixels[7] = 0x80112233;
	struct Case {
		PngForm form;
		const char* name;
		// Whether the form carries alpha, and whether it carries one grey value in place of three
		// colours; both decide how the expected pixel is worked out below.
		bool alpha;
		bool grey;
	} cases[] = {
		{PngForm::kRgba, "rgba", true, false},
		{PngForm::kRgba16, "rgba16", true, false},
		{PngForm::kRgbaInterlaced, "interlaced", true, false},
		{PngForm::kPalette, "palette", true, false},
		{PngForm::kRgb, "rgb", false, false},
		{PngForm::kGrey, "grey", false, true},
	};
	for (const Case& form : cases) {
		std::string path = Folder() + "/" + form.name + ".png";
		ASSERT_TRUE(WritePng(path, picture, form.form)) << form.name;
		tracker::ArgbImage image;
		ASSERT_EQ(tracker::read_png(RefOf(path), &image), B_OK) << form.name;
		ASSERT_EQ(image.width, 6u) << form.name;
		ASSERT_EQ(image.height, 5u) << form.name;
		for (size_t i = 0; i < picture.pixels.size(); i++) {
			uint32 want = picture.pixels[i];
			// A form without alpha must read as opaque: the pixel written as 0x80112233 is
			// expected back as 0xff112233.
			if (!form.alpha)
				want |= 0xff000000;
			// The grey expected is the green channel, not a weighted mix of the three: 0xff204060
			// must read as 0xff404040.
			if (form.grey) {
				uint32 green = (want >> 8) & 0xff;
				want = 0xff000000 | green << 16 | green << 8 | green;
			}
			ASSERT_EQ(image.pixels[i], want) << form.name << " pixel " << i;
		}
	}
}

TEST(PngImageTest, WhatIsNoReadablePngIsRefused)
{
	std::string text = Folder() + "/text.png";
	std::ofstream(text) << "not a picture at all";
	std::string good = Folder() + "/good.png";
	ASSERT_TRUE(WritePng(good, Solid(40, 40, 0xffff0000)));
	// The first half of a good file: the header reads, the pixels end.
	std::string cut = Folder() + "/cut.png";
	{
		std::ifstream in(good, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
	}
	std::string wide = Folder() + "/wide.png";
	// One pixel past the limit on one side and only one pixel high, so the side alone is the
	// reason for refusal. The file is whole, which is why its status is B_BAD_VALUE and not
	// B_BAD_DATA.
	ASSERT_TRUE(WritePng(wide, Solid(tracker::kMaxPngSide + 1, 1, 0xff00ff00)));
	std::string empty = Folder() + "/empty.png";
	std::ofstream(empty).close();
	struct Case {
		std::string path;
		status_t status;
	} cases[] = {
		{text, B_BAD_DATA},
		{cut, B_BAD_DATA},
		{empty, B_BAD_DATA},
		{wide, B_BAD_VALUE},
		{Folder() + "/missing.png", B_ENTRY_NOT_FOUND},
	};
	for (const Case& bad : cases) {
		tracker::ArgbImage image;
		// A mark to find again: no picture here is 7 wide, so a changed width shows that read_png
		// wrote to its result before it failed.
		image.width = 7;
		EXPECT_EQ(tracker::read_png(RefOf(bad.path), &image), bad.status) << bad.path;
		EXPECT_EQ(image.width, 7u) << bad.path << ": the image was changed";
	}
}

TEST(IconFromImageTest, PicturesFitTheSquareInThePalette)
{
	uint32 red = 0xffff0000, blue = 0xff0000ff;
	tracker::ArgbImage halves;
	PngPicture picture = Halves(64, 64, red, blue);
	halves.width = halves.height = 64;
	halves.pixels = picture.pixels;
	// Both sizes divide 64 evenly, so the colour edge at 32 falls between two icon columns (16 of
	// 32, or 8 of 16) and no icon pixel mixes red with blue.
	for (int32 size : {32, 16}) {
		std::vector<uint8> bits = tracker::icon_from_image(halves, size);
		ASSERT_EQ(bits.size(), size_t(size * size));
		for (int32 y = 0; y < size; y++) {
			for (int32 x = 0; x < size; x++) {
				ASSERT_EQ(bits[y * size + x], IndexOf(x < size / 2 ? red : blue))
					<< "size " << size << " at " << x << "," << y;
			}
		}
	}
	// Twice as wide as high: a band across the middle, transparent above
	// and below; pixels less than half opaque are transparent.
	tracker::ArgbImage wide;
	// Fitting 64 by 32 into a square of 32 halves it to 32 by 16, which leaves (32 - 16) / 2 = 8
	// transparent rows above and below: the band is rows 8 to 23.
	wide.width = 64;
	wide.height = 32;
	wide.pixels.assign(64 * 32, 0xc000ff00);
	// Source rows 20 and 21 share icon row 8 + 20 / 2 = 18. The faint row has alpha 0x40 and its
	// neighbour 0xc0; their mean is 0x80, not less than half, and row 18 is expected green like
	// the rest of the band.
	for (uint32 x = 0; x < 64; x++)
		wide.pixels[x + 64 * 20] = 0x4000ff00;
	std::vector<uint8> bits = tracker::icon_from_image(wide, 32);
	uint8 green = IndexOf(0x00ff00);
	for (int32 y = 0; y < 32; y++) {
		uint8 want = y >= 8 && y < 24 ? green : B_TRANSPARENT_MAGIC_CMAP8;
		EXPECT_EQ(bits[y * 32 + 5], want) << "row " << y;
	}
	// A tiny picture is enlarged: each pixel a block of the icon.
	tracker::ArgbImage tiny;
	tiny.width = tiny.height = 2;
	// Each source pixel becomes a block of 8 by 8. Index 8 * 16 is the first pixel of row 8, from
	// the third source pixel; the last index lies in the block of the fourth, whose alpha of 0
	// must give the transparent index.
	tiny.pixels = {red, blue, blue, 0x00000000};
	bits = tracker::icon_from_image(tiny, 16);
	EXPECT_EQ(bits[0], IndexOf(red));
	EXPECT_EQ(bits[7], IndexOf(red));
	EXPECT_EQ(bits[8], IndexOf(blue));
	EXPECT_EQ(bits[8 * 16], IndexOf(blue));
	EXPECT_EQ(bits[15 * 16 + 15], B_TRANSPARENT_MAGIC_CMAP8);
}

TEST(IconFromImageTest, BothIconAttributesAreWritten)
{
	std::string path = testlib::MakeScratchDir("iconned");
	// The node is a folder, since that is what gets its icon from an image.
	BNode node(path.c_str());
	tracker::ArgbImage image;
	image.width = image.height = 40;
	image.pixels.assign(40 * 40, 0xff0000ff);
	ASSERT_EQ(tracker::set_icons_from_image(node, image), B_OK);
	struct Case {
		const char* name;
		type_code type;
		// One byte for each pixel: 32 * 32 = 1024 and 16 * 16 = 256.
		size_t bytes;
	} cases[] = {{"BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 1024}, {"BEOS:M:STD_ICON",
		B_MINI_ICON_TYPE, 256}};
	for (const Case& icon : cases) {
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(icon.name, &info), B_OK) << icon.name;
		EXPECT_EQ(info.type, icon.type) << icon.name;
		ASSERT_EQ(info.size, off_t(icon.bytes)) << icon.name;
		std::vector<uint8> bits(icon.bytes);
		ASSERT_EQ(node.ReadAttr(icon.name, icon.type, 0, bits.data(), bits.size()),
			ssize_t(bits.size()));
		// The picture has one colour, so the set of bytes must hold one index. A side of 40 is no
		// multiple of 32 or 16, and a border blended or left transparent by the scaling would add
		// a second value.
		EXPECT_EQ(std::set<uint8>(bits.begin(), bits.end()), std::set<uint8>{IndexOf(0x0000ff)})
			<< icon.name;
	}
}

TEST(BackgroundAttributeTest, TheImageAndItsPlacementAreKept)
{
	std::string path = testlib::MakeScratchDir("background");
	BNode node(path.c_str());
	tracker::BackgroundImage image;
	image.width = 3;
	image.height = 2;
	// Alpha runs from 0 to 0xff, also with colour under partial alpha, so a store that dropped or
	// premultiplied it would not give the same pixels back.
	image.pixels = {0xff010203, 0x80040506, 0x00000000, 0xffffffff, 0xff00ff00, 0x7f123456};
	// Every round writes over the attribute of the round before, so the placement read must be the
	// new one.
	for (tracker::ImagePlacement placement : {tracker::ImagePlacement::kTiled,
			tracker::ImagePlacement::kCentred, tracker::ImagePlacement::kScaled}) {
		image.placement = placement;
		ASSERT_EQ(tracker::write_background_image(node, image), B_OK);
		tracker::BackgroundImage read;
		ASSERT_TRUE(tracker::read_background_image(node, &read));
		EXPECT_EQ(read.placement, placement);
		EXPECT_EQ(read.pixels, image.pixels);
		EXPECT_EQ(read.width, 3u);
	}
	// What folders kept before: the bare pixels, with the placement after
	// them or (older still) without, drawn from the left-top.
	struct Old {
		// Width, height, then the pixels row by row: eight words for 3 by 2. A ninth word, where
		// there is one, is the placement; without it the reader must answer kAtLeftTop.
		std::vector<uint32> raw;
		tracker::ImagePlacement placement;
	} olds[] = {
		{{3, 2, 1, 2, 3, 4, 5, 6}, tracker::ImagePlacement::kAtLeftTop},
		{{3, 2, 1, 2, 3, 4, 5, 6, 2}, tracker::ImagePlacement::kCentred},
	};
	for (const Old& old : olds) {
		ASSERT_EQ(node.WriteAttr(tracker::kBackgroundImageAttr, B_RAW_TYPE, 0, old.raw.data(),
			old.raw.size() * 4), ssize_t(old.raw.size() * 4));
		tracker::BackgroundImage read;
		ASSERT_TRUE(tracker::read_background_image(node, &read)) << old.raw.size();
		EXPECT_EQ(read.placement, old.placement);
		EXPECT_EQ(read.pixels, (std::vector<uint32>{1, 2, 3, 4, 5, 6}));
	}
	// Broken ones read as none: pixels missing, a stream cut short.
	uint32 shortPixels[] = {3, 2, 1, 2};
	// Begins with 0 where the bare forms keep their width, and stops after four words.
	uint32 cutStream[] = {0, 1, 0x474e5089, 0x0a1a0a0d};
	for (const auto& broken : {std::vector<uint32>(shortPixels, shortPixels + 4),
			std::vector<uint32>(cutStream, cutStream + 4)}) {
		ASSERT_EQ(node.WriteAttr(tracker::kBackgroundImageAttr, B_RAW_TYPE, 0, broken.data(), 16),
			16);
		tracker::BackgroundImage read;
		EXPECT_FALSE(tracker::read_background_image(node, &read)) << broken[0];
	}
	ASSERT_EQ(tracker::remove_background_image(node), B_OK);
	tracker::BackgroundImage read;
	EXPECT_FALSE(tracker::read_background_image(node, &read));
	EXPECT_EQ(tracker::remove_background_image(node), B_OK) << "removing none is no error";
}

TEST(BackgroundAttributeTest, APictureFitsWhereItsPixelsWouldNot)
{
	std::string path = testlib::MakeScratchDir("fits");
	BNode node(path.c_str());
	// 160 KB of pixels, more than any Linux file system keeps in one
	// attribute; a few hundred bytes as a PNG stream.
	tracker::BackgroundImage image;
	PngPicture picture = Halves(200, 200, 0xffff0000, 0xff0000ff);
	image.width = image.height = 200;
	image.pixels = picture.pixels;
	image.placement = tracker::ImagePlacement::kScaled;
	ASSERT_EQ(tracker::write_background_image(node, image), B_OK);
	tracker::BackgroundImage read;
	ASSERT_TRUE(tracker::read_background_image(node, &read));
	// The pixels must match exactly, so whatever makes the picture small enough may not lose any
	// colour.
	EXPECT_EQ(read.pixels, image.pixels);
	EXPECT_EQ(read.placement, tracker::ImagePlacement::kScaled);
}

TEST(BackgroundAttributeTest, AnImageTooLargeForTheVolumeLeavesTheOldOne)
{
	std::string path = testlib::MakeScratchDir("too-large");
	BNode node(path.c_str());
	tracker::BackgroundImage small;
	small.width = small.height = 4;
	small.pixels.assign(16, 0xff123456);
	small.placement = tracker::ImagePlacement::kTiled;
	ASSERT_EQ(tracker::write_background_image(node, small), B_OK);
	// Noise does not compress: 160 KB in any form.
	tracker::BackgroundImage noise;
	noise.width = noise.height = 200;
	// A fixed seed gives the same noise on every run, and the uint32 arithmetic wraps by
	// definition. Forcing the alpha to 0xff leaves the lower 24 bits of each pixel noisy.
	uint32 seed = 12345;
	for (int i = 0; i < 200 * 200; i++) {
		seed = seed * 1664525u + 1013904223u;
		noise.pixels.push_back(seed | 0xff000000);
	}
	status_t status = tracker::write_background_image(node, noise);
	// Which of the two errors comes depends on how the volume refuses the attribute; either will
	// do. What counts is below: the failed write must not have removed or half replaced the small
	// image.
	EXPECT_TRUE(status == B_FILE_TOO_LARGE || status == B_DEVICE_FULL) << strerror(status);
	tracker::BackgroundImage read;
	ASSERT_TRUE(tracker::read_background_image(node, &read));
	EXPECT_EQ(read.width, 4u);
	EXPECT_EQ(read.pixels, small.pixels);
}
