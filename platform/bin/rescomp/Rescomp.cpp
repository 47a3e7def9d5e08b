// rescomp: the resource compiler (see README for the source format).
#include "app/resources/ResourceFormat.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace be::app::resources;

namespace {

// Longest signature or MIME type taken, not counting the zero byte that StringData() appends.
constexpr size_t kMaxSignature = 239;
// Bits of the word that Flags() writes. Single launch has no bit of its own: it is the word with
// neither of the first two set.
constexpr uint32_t kAppFlagsMultiple = 0x1;
constexpr uint32_t kAppFlagsExclusive = 0x2;
constexpr uint32_t kAppFlagsBackground = 0x4;
constexpr uint32_t kAppFlagsArgvOnly = 0x8;

// One word or string of a source line. quoted tells the string "app" from the keyword app, and
// lets an empty string still count as a token.
struct Token {
	std::string text;
	bool quoted = false;
};

// A finished resource, kept in memory until Blob() writes the items in the order they were added.
struct Item {
	uint32_t type;
	int32_t id;
	std::string name;
	std::vector<uint8_t> data;
};

// Compile() splits the source line by line and hands the tokens to Statement(). Signature, flags
// and icons become items at once; types and versions are gathered in fields, because one item
// holds all of them, and Finish() adds those items after the last line. Call Blob() once Compile()
// has returned nothing. No state is reset between runs, so an object serves for one source.
class Compiler {
public:
	explicit Compiler(std::string file) : fFile(std::move(file)) {}

	// Returns the error text, or nothing when the source compiled.
	std::optional<std::string> Compile(std::istream& source);
	std::vector<uint8_t> Blob() const;

private:
	// Each step returns false after Fail() recorded what went wrong.
	bool Split(const std::string& line, std::vector<Token>* tokens);
	bool Statement(const std::vector<Token>& tokens, std::istream& source);
	bool Signature(const std::vector<Token>& tokens);
	bool Flags(const std::vector<Token>& tokens);
	bool Type(const std::vector<Token>& tokens);
	bool Version(const std::vector<Token>& tokens, bool system);
	bool Icon(const std::vector<Token>& tokens, std::istream& source);
	bool IconRows(size_t size, std::istream& source, std::vector<uint8_t>* pixels);
	bool Finish();

	bool Fail(const std::string& what)
	{
		fError = fFile + ":" + std::to_string(fLine) + ": " + what;
		return false;
	}
	const Token* Quoted(const std::vector<Token>& tokens, size_t index, const char* what);
	bool Expect(const std::vector<Token>& tokens, size_t count);
	bool Add(uint32_t type, int32_t id, std::string name, std::vector<uint8_t> data);

	std::string fFile;
	// Holds the first error: the steps return false as soon as one fails, and Compile() then
	// stops, so no later message replaces it.
	std::string fError;
	// Raised by Compile() and IconRows() for each line they read, so that errors inside an icon
	// name the right row.
	int fLine = 0;
	std::vector<Item> fItems;
	std::vector<std::string> fTypes;
	std::optional<std::vector<uint8_t>> fVersion;
	std::optional<std::vector<uint8_t>> fSystemVersion;
	// The large and the mini icon of one type share an id.
	std::vector<std::string> fIconTypes;
};

// Blanks, tabs and carriage returns separate tokens, which also lets lines with CRLF endings pass.
// A # outside a string ends the line. A blank or comment line succeeds with no tokens.
bool Compiler::Split(const std::string& line, std::vector<Token>* tokens)
{
	tokens->clear();
	size_t at = 0;
	while (at < line.size()) {
		char c = line[at];
		if (c == ' ' || c == '\t' || c == '\r') {
			at++;
		} else if (c == '#') {
			break;
		} else if (c == '"') {
			Token token;
			token.quoted = true;
			// Starts behind the opening quote and leaves at the closing one; reaching the end of
			// the line first is an error, so a string cannot run over several lines.
			for (at++;; at++) {
				if (at >= line.size())
					return Fail("string without its closing quote");
				if (line[at] == '"')
					break;
				// After a backslash, n and t give a newline and a tab, and another character
				// stands for itself, so \" puts a quote into the string. A backslash that ends the
				// line is kept as it is, and the missing quote is then reported.
				if (line[at] == '\\' && at + 1 < line.size()) {
					char escaped = line[++at];
					token.text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
				} else {
					token.text += line[at];
				}
			}
			at++;
			tokens->push_back(token);
		} else {
			// A bare word also ends at a quote or a #, so app"x" gives the word app and the string
			// x. The character at the start is none of these, hence the word has at least one byte
			// and the loop moves on.
			size_t end = line.find_first_of(" \t\r\"#", at);
			if (end == std::string::npos)
				end = line.size();
			tokens->push_back({ line.substr(at, end - at), false });
			at = end;
		}
	}
	return true;
}

// count includes the keyword, which is why the message names one less: Expect(tokens, 2) asks for
// one argument. tokens must not be empty.
bool Compiler::Expect(const std::vector<Token>& tokens, size_t count)
{
	if (tokens.size() == count)
		return true;
	return Fail("'" + tokens[0].text + "' takes " + std::to_string(count - 1) + " argument"
		+ (count == 2 ? "" : "s"));
}

// Returns a pointer into tokens, good only while that vector is unchanged. On nullptr the error is
// already recorded, so callers just return false.
const Token* Compiler::Quoted(const std::vector<Token>& tokens, size_t index, const char* what)
{
	if (index < tokens.size() && tokens[index].quoted)
		return &tokens[index];
	Fail(std::string("expected ") + what + " in double quotes");
	return nullptr;
}

// Type and name together must be unique. The id is not compared, so the large and the mini icon of
// one MIME type can share theirs.
bool Compiler::Add(uint32_t type, int32_t id, std::string name, std::vector<uint8_t> data)
{
	for (const Item& item : fItems) {
		if (item.type == type && item.name == name)
			return Fail("'" + name + "' is given twice");
	}
	fItems.push_back({ type, id, std::move(name), std::move(data) });
	return true;
}

// The zero byte ends the string for its reader and, in the list that Finish() builds, parts one
// type from the next.
std::vector<uint8_t> StringData(const std::string& text)
{
	std::vector<uint8_t> data(text.begin(), text.end());
	data.push_back(0);
	return data;
}

bool Compiler::Signature(const std::vector<Token>& tokens)
{
	const Token* signature = Expect(tokens, 2) ? Quoted(tokens, 1, "the signature") : nullptr;
	if (signature == nullptr)
		return false;
	const std::string& text = signature->text;
	// A zero byte within the text would end the stored string early for a reader that stops at the
	// terminator.
	if (text.empty() || text.size() > kMaxSignature || text.find('\0') != std::string::npos)
		return Fail("a signature is 1 to " + std::to_string(kMaxSignature) + " bytes");
	return Add(kSignatureType, 1, kSignatureName, StringData(text));
}

// The launch behaviour must come first; the other flags may follow in any order, and repeating one
// changes nothing. 'flags exclusive background' gives 0x2 | 0x4 = 0x6, stored as four
// little-endian bytes.
bool Compiler::Flags(const std::vector<Token>& tokens)
{
	if (tokens.size() < 2)
		return Fail("'flags' needs single, multiple or exclusive");
	uint32_t flags = 0;
	const std::string& launch = tokens[1].text;
	if (launch == "multiple")
		flags = kAppFlagsMultiple;
	else if (launch == "exclusive")
		flags = kAppFlagsExclusive;
	else if (launch != "single")
		return Fail("unknown launch behaviour '" + launch + "'");
	for (size_t i = 2; i < tokens.size(); i++) {
		if (tokens[i].text == "background")
			flags |= kAppFlagsBackground;
		else if (tokens[i].text == "argv_only")
			flags |= kAppFlagsArgvOnly;
		else
			return Fail("unknown flag '" + tokens[i].text + "'");
	}
	std::vector<uint8_t> data(4);
	WriteLe32(data.data(), flags);
	return Add(kFlagsType, 1, kFlagsName, data);
}

// Only gathers the type; the item is made in Finish(), when the list is complete. Duplicates are
// found without regard to case, so text/plain and Text/Plain clash.
bool Compiler::Type(const std::vector<Token>& tokens)
{
	const Token* token = Expect(tokens, 2) ? Quoted(tokens, 1, "the type") : nullptr;
	if (token == nullptr)
		return false;
	const std::string& type = token->text;
	if (type.find('/') == std::string::npos || type.size() > kMaxSignature)
		return Fail("'" + type + "' is not a MIME type");
	for (const std::string& known : fTypes) {
		if (strcasecmp(known.c_str(), type.c_str()) == 0)
			return Fail("type '" + type + "' is given twice");
	}
	fTypes.push_back(type);
	return true;
}

// Reads a decimal number and reports through ok whether it was one; the result counts only when ok
// is true. Empty text and trailing characters are refused. strtoul would take a leading minus and
// negate the value, hence the test of the first character.
uint32_t Number(const std::string& text, bool* ok)
{
	char* end;
	unsigned long value = strtoul(text.c_str(), &end, 10);
	*ok = !text.empty() && *end == '\0' && value <= UINT32_MAX && text[0] != '-';
	return uint32_t(value);
}

// Handles both version and system_version, which differ in the slot they fill. The line 'version
// 1.2.3 beta/4 "Short" "Long"' gives the fields 1, 2, 3, 2 and 4, followed by the two texts.
bool Compiler::Version(const std::vector<Token>& tokens, bool system)
{
	if (!Expect(tokens, 5))
		return false;
	// The position in this table is the code written to the file, so the order must stay: beta is
	// 2, final is 5.
	static const char* const kVarieties[] = {
		"development", "alpha", "beta", "gamma", "golden_master", "final",
	};
	uint32_t numbers[3];
	std::stringstream parts(tokens[1].text);
	std::string part;
	size_t count = 0;
	bool ok = true;
	while (std::getline(parts, part, '.') && count < 3 && ok)
		numbers[count++] = Number(part, &ok);
	if (!ok || count != 3 || !parts.eof())
		return Fail("a version is MAJOR.MIDDLE.MINOR");
	std::string variety = tokens[2].text;
	uint32_t internal = 0;
	// An internal version may follow the variety after a slash: beta/4 is split into beta and 4.
	// Without a slash it is 0.
	size_t slash = variety.find('/');
	if (slash != std::string::npos) {
		internal = Number(variety.substr(slash + 1), &ok);
		if (!ok)
			return Fail("the internal version is a number");
		variety.resize(slash);
	}
	uint32_t varietyCode = 0;
	while (varietyCode < 6 && variety != kVarieties[varietyCode])
		varietyCode++;
	if (varietyCode == 6)
		return Fail("unknown variety '" + variety + "'");
	const Token* shortInfo = Quoted(tokens, 3, "the short info");
	const Token* longInfo = shortInfo != nullptr ? Quoted(tokens, 4, "the long info") : nullptr;
	if (longInfo == nullptr)
		return false;
	// The five numbers take 20 bytes, the short info the 64 bytes from 20 on, and the long info
	// starts at 84. With at most 63 bytes, the short info keeps a zero at its end from the
	// zero-filled record.
	if (shortInfo->text.size() > 63 || longInfo->text.size() > 255)
		return Fail("short info is at most 63 bytes, long info 255");
	std::vector<uint8_t> data(kVersionInfoSize, 0);
	const uint32_t fields[5] = { numbers[0], numbers[1], numbers[2], varietyCode, internal };
	for (int i = 0; i < 5; i++)
		WriteLe32(data.data() + 4 * i, fields[i]);
	memcpy(data.data() + 20, shortInfo->text.data(), shortInfo->text.size());
	memcpy(data.data() + 20 + 64, longInfo->text.data(), longInfo->text.size());
	// The slot is filled last, after all checks, and a second line of the same keyword is refused
	// rather than replacing the first.
	std::optional<std::vector<uint8_t>>& slot = system ? fSystemVersion : fVersion;
	if (slot)
		return Fail(std::string(system ? "system_version" : "version") + " is given twice");
	slot = data;
	return true;
}

// Reads on from the stream that Compile() is reading, so after the last row Compile() goes on with
// the line behind the icon. Blank and comment lines between rows are skipped. An accepted line
// adds exactly size pixels, so the loop ends at size * size and never beyond.
bool Compiler::IconRows(size_t size, std::istream& source, std::vector<uint8_t>* pixels)
{
	std::string line;
	std::vector<Token> tokens;
	while (pixels->size() < size * size) {
		if (!std::getline(source, line))
			return Fail("the icon ends after " + std::to_string(pixels->size() / size) + " rows");
		fLine++;
		if (!Split(line, &tokens))
			return false;
		if (tokens.empty())
			continue;
		if (tokens.size() != size) {
			return Fail("an icon row has " + std::to_string(size) + " pixels, not "
				+ std::to_string(tokens.size()));
		}
		for (const Token& token : tokens) {
			const std::string& text = token.text;
			// Both spellings store 0xff, the index that marks a transparent pixel in an 8-bit
			// icon.
			if (text == ".." || text == "__") {
				pixels->push_back(0xff);
				continue;
			}
			char* end;
			unsigned long value = strtoul(text.c_str(), &end, 16);
			if (token.quoted || text.size() != 2 || *end != '\0')
				return Fail("'" + text + "' is not a pixel (two hex digits, '..' or '__')");
			pixels->push_back(uint8_t(value));
		}
	}
	return true;
}

// Takes the icon's heading line, then has IconRows() read the 32 or 16 rows below it. The item's
// name is a prefix for the size followed by the suffix for the application or by the MIME type, so
// Add() refuses a second icon of the same size for the same target.
bool Compiler::Icon(const std::vector<Token>& tokens, std::istream& source)
{
	if (tokens.size() < 3 || (tokens[1].text != "large" && tokens[1].text != "mini"))
		return Fail("write 'icon large|mini app' or 'icon large|mini type \"TYPE\"'");
	bool large = tokens[1].text == "large";
	std::string name;
	int32_t id = kAppIconId;
	if (tokens[2].text == "app" && !tokens[2].quoted) {
		if (!Expect(tokens, 3))
			return false;
		name = kStandardIconSuffix;
	} else if (tokens[2].text == "type" && !tokens[2].quoted) {
		const Token* type = Expect(tokens, 4) ? Quoted(tokens, 3, "the type") : nullptr;
		if (type == nullptr)
			return false;
		name = type->text;
		if (name.find('/') == std::string::npos)
			return Fail("'" + name + "' is not a MIME type");
		// The id follows from the place in fIconTypes: the first type gets kFirstTypeIconId, the
		// second one more. The other size of a known type finds the same place and so the same id.
		size_t index = 0;
		while (index < fIconTypes.size() && fIconTypes[index] != name)
			index++;
		if (index == fIconTypes.size())
			fIconTypes.push_back(name);
		id = kFirstTypeIconId + int32_t(index);
	} else {
		return Fail("an icon is for 'app' or for a 'type'");
	}
	std::vector<uint8_t> pixels;
	if (!IconRows(large ? 32 : 16, source, &pixels))
		return false;
	return Add(large ? kLargeIconType : kMiniIconType, id,
		std::string(large ? kLargeIconPrefix : kMiniIconPrefix) + name, pixels);
}

// tokens must hold at least one token, which Compile() sees to. Only an icon gets the stream,
// since its statement goes on over the following lines.
bool Compiler::Statement(const std::vector<Token>& tokens, std::istream& source)
{
	const std::string& word = tokens[0].text;
	if (tokens[0].quoted)
		return Fail("a line starts with a keyword, not a string");
	if (word == "signature")
		return Signature(tokens);
	if (word == "flags")
		return Flags(tokens);
	if (word == "type")
		return Type(tokens);
	if (word == "version")
		return Version(tokens, false);
	if (word == "system_version")
		return Version(tokens, true);
	if (word == "icon")
		return Icon(tokens, source);
	return Fail("unknown keyword '" + word + "'");
}

// Runs once, after the last line. The version item is the application's record with the system's
// directly behind it, so a system version alone would be taken for the application's and is
// refused.
bool Compiler::Finish()
{
	if (fSystemVersion && !fVersion)
		return Fail("system_version needs a version line");
	if (fVersion) {
		std::vector<uint8_t> data = *fVersion;
		if (fSystemVersion)
			data.insert(data.end(), fSystemVersion->begin(), fSystemVersion->end());
		if (!Add(kVersionType, 1, kVersionName, data))
			return false;
	}
	if (fTypes.empty())
		return true;
	// The types are joined in source order, each with its zero byte: "a/b" and "c/d" make 8 bytes.
	std::vector<uint8_t> data;
	for (const std::string& type : fTypes) {
		std::vector<uint8_t> one = StringData(type);
		data.insert(data.end(), one.begin(), one.end());
	}
	return Add(kTypesType, 1, kTypesName, data);
}

std::optional<std::string> Compiler::Compile(std::istream& source)
{
	std::string line;
	std::vector<Token> tokens;
	bool ok = true;
	while (ok && std::getline(source, line)) {
		fLine++;
		// The empty test must come before Statement(), which looks at the first token.
		ok = Split(line, &tokens) && (tokens.empty() || Statement(tokens, source));
	}
	if (ok && !Finish())
		ok = false;
	if (!ok)
		return fError;
	return std::nullopt;
}

// Lays out the header, a table with one entry per item, and then each item's name and data. The
// size of blob is the write position throughout, so offsets count from the start of the blob.
// Bytes that are not written, such as the padding after a name, are zero.
std::vector<uint8_t> Compiler::Blob() const
{
	size_t dataStart = kHeaderSize + kItemSize * fItems.size();
	std::vector<uint8_t> blob(dataStart);
	WriteLe32(blob.data(), kBlobMagic);
	WriteLe16(blob.data() + 4, kBlobVersion);
	WriteLe32(blob.data() + 8, uint32_t(fItems.size()));
	for (size_t i = 0; i < fItems.size(); i++) {
		const Item& item = fItems[i];
		uint8_t* entry = blob.data() + kHeaderSize + i * kItemSize;
		WriteLe32(entry, item.type);
		WriteLe32(entry + 4, uint32_t(item.id));
		WriteLe32(entry + 8, uint32_t(blob.size()));
		WriteLe32(entry + 12, uint32_t(item.name.size()));
		blob.insert(blob.end(), item.name.begin(), item.name.end());
		// Items start on four-byte boundaries, so the data can be read in place.
		blob.resize((blob.size() + 3) & ~size_t(3));
		// insert and resize may have moved the buffer, so the pointer taken above can no longer be
		// used.
		entry = blob.data() + kHeaderSize + i * kItemSize;
		WriteLe32(entry + 16, uint32_t(blob.size()));
		WriteLe32(entry + 20, uint32_t(item.data.size()));
		blob.insert(blob.end(), item.data.begin(), item.data.end());
	}
	// The total length goes into the header last, as it is known only after all items are in
	// place.
	WriteLe32(blob.data() + 12, uint32_t(blob.size()));
	return blob;
}

int Usage()
{
	fprintf(stderr, "usage: rescomp SOURCE.rdef -o OUTPUT.rsrc\n");
	return 2;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 4 || strcmp(argv[2], "-o") != 0)
		return Usage();
	std::ifstream source(argv[1]);
	if (!source) {
		fprintf(stderr, "rescomp: cannot read %s\n", argv[1]);
		return 1;
	}
	Compiler compiler(argv[1]);
	if (std::optional<std::string> error = compiler.Compile(source)) {
		fprintf(stderr, "%s\n", error->c_str());
		return 1;
	}
	std::vector<uint8_t> blob = compiler.Blob();
	if (blob.size() > kMaxBlobSize) {
		fprintf(stderr, "rescomp: %s: the resources exceed %u bytes\n", argv[1], kMaxBlobSize);
		return 1;
	}
	// The blob goes to a neighbouring file that is then renamed, so a failed write leaves an
	// earlier output as it was.
	std::string temporary = std::string(argv[3]) + ".tmp";
	FILE* output = fopen(temporary.c_str(), "wb");
	bool written = output != nullptr && fwrite(blob.data(), 1, blob.size(), output) == blob.size();
	// Buffered bytes may be written only on closing, so a failure here means an incomplete file.
	if (output != nullptr && fclose(output) != 0)
		written = false;
	if (!written || rename(temporary.c_str(), argv[3]) != 0) {
		fprintf(stderr, "rescomp: cannot write %s\n", argv[3]);
		remove(temporary.c_str());
		return 1;
	}
	return 0;
}
