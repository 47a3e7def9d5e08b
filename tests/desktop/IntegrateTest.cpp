// nookwrangler-integrate: the actions it writes for other file managers,
// run the way each file manager runs them, with names that break naive
// quoting; Thunar's shared file keeps the user's own actions.
#include "DesktopSupport.h"
#include "MissingTool.h"
#include "ScratchHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <sstream>

using desktop::ExpandDesktopExec;
using desktop::ExpandShellCommand;
using desktop::ParseKeyFile;
using desktop::ReadFile;
using desktop::RunCommand;

namespace {

// Between them the names hold spaces, both kinds of quote, a newline, bytes that are not valid
// UTF-8, and characters special to the shell, to XML and to the %F expansion. A slash or a NUL
// cannot occur in a file name, which is why NUL can separate the recorded arguments.
const std::vector<std::string> kTrickyNames = {
	"two words",
	"it's \"quoted\"",
	"new\nline",
	"\xff\xfe not UTF-8",
	"%F $HOME `date` \\back;slash & <tag>",
};

// Gives each test a fresh home with a selection of awkwardly named folders. Integrate runs the
// script against that home; the actions it writes are then run with fCommand, a link to the
// recorder, and Recorded tells what reached it.
class IntegrateTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fHome = testlib::MakeScratchDir("integrate-home");
		fRecord = fHome + "/record";
		// The command itself lives where quoting matters too.
		std::string tools = fHome + "/my \"tools\" 'here' $x";
		ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
		fCommand = tools + "/nookwrangler";
		ASSERT_EQ(symlink(testlib::BuiltProgram("argv_recorder").c_str(), fCommand.c_str()), 0);

		fSelection = fHome + "/selected";
		ASSERT_EQ(mkdir(fSelection.c_str(), 0755), 0);
		for (const std::string& name : kTrickyNames) {
			std::string path = fSelection + "/" + name;
			ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
			// Keeps the order of kTrickyNames, which the comparisons of recorded arguments depend
			// on.
			fPaths.push_back(path);
		}
	}

	// Removing the XDG variables makes their defaults under HOME apply, which are the places
	// DataFile and ThunarFile look in. RECORD_TO passes through scripts and shells to the
	// recorder.
	std::map<std::string, std::string> Environment() const
	{
		return {{"HOME", fHome}, {"XDG_DATA_HOME", "-"}, {"XDG_CONFIG_HOME", "-"},
			{"RECORD_TO", fRecord}};
	}

	desktop::Run Integrate(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> argv = {NW_INTEGRATE};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		return RunCommand(argv, Environment());
	}

	// The working folder and the arguments that reached the command.
	std::vector<std::string> Recorded() const
	{
		std::string bytes = ReadFile(fRecord);
		std::vector<std::string> fields;
		size_t start = 0, end;
		// Each field ends at its NUL, so the bytes "/x", NUL, "a", NUL give two fields, and
		// newlines inside a name are kept. The first field is the working folder.
		while ((end = bytes.find('\0', start)) != std::string::npos) {
			fields.push_back(bytes.substr(start, end - start));
			start = end + 1;
		}
		// Without this, a command that never started would seem to have passed on the previous
		// one's arguments.
		unlink(fRecord.c_str());
		return fields;
	}

	std::string DataFile(const std::string& relative) const
	{
		return fHome + "/.local/share/" + relative;
	}

	std::string ThunarFile() const { return fHome + "/.config/Thunar/uca.xml"; }

	std::string fHome, fRecord, fCommand, fSelection;
	std::vector<std::string> fPaths;
};

// The ampersand comes last in the table: "&amp;lt;" must give "&lt;", and undoing the ampersand
// first would turn it into "<".
std::string XmlUnescape(std::string text)
{
	const std::pair<const char*, const char*> entities[] = {
		{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
	for (const auto& [entity, character] : entities) {
		for (size_t at; (at = text.find(entity)) != std::string::npos;)
			text.replace(at, strlen(entity), character);
	}
	return text;
}

// Finds the command that directly follows the action's unique id, with only white space between. A
// literal "<" cannot stand in XML text, so the match stops at the closing tag. Gives an empty
// string when there is no such action.
std::string ThunarCommand(const std::string& xml)
{
	std::smatch match;
	std::regex ours("<unique-id>nookwrangler-shape</unique-id>\\s*<command>([^<]*)</command>");
	return std::regex_search(xml, match, ours) ? XmlUnescape(match[1]) : "";
}

TEST_F(IntegrateTest, EveryActionHandsTheSelectionIntactToTheCommand)
{
	desktop::Run run = Integrate({"--command", fCommand});
	ASSERT_EQ(run.status, 0) << run.output;

	// Starts with the working folder, as Recorded does; the full paths follow.
	std::vector<std::string> expected = {fSelection};
	expected.insert(expected.end(), fPaths.begin(), fPaths.end());

	// Nautilus runs the script in the current folder with the selected
	// names as arguments.
	std::string script = DataFile("nautilus/scripts/Shape with Nookwrangler");
	std::vector<std::string> argv = {script};
	argv.insert(argv.end(), kTrickyNames.begin(), kTrickyNames.end());
	ASSERT_EQ(RunCommand(argv, Environment(), fSelection).status, 0);
	// The script gets bare names rather than paths, so bare names are what the command must
	// receive, with the working folder telling where they are.
	std::vector<std::string> relative = {fSelection};
	relative.insert(relative.end(), kTrickyNames.begin(), kTrickyNames.end());
	EXPECT_EQ(Recorded(), relative) << "Nautilus";

	// Nemo and Thunar quote each path into the line and parse it as a shell does.
	std::string nemoExec = ParseKeyFile(ReadFile(DataFile("nemo/actions/nookwrangler-shape.nemo_action")))
		["Nemo Action"]["Exec"];
	std::string thunarExec = ThunarCommand(ReadFile(ThunarFile()));
	ASSERT_FALSE(thunarExec.empty()) << ReadFile(ThunarFile());
	for (const auto& [manager, line] : {std::pair{"Nemo", nemoExec}, std::pair{"Thunar", thunarExec}}) {
		std::string expanded = ExpandShellCommand(line, fPaths);
		// The shell undoes the quoting that ExpandShellCommand added, and exec then puts the
		// command in its place, so the status is the command's own.
		ASSERT_EQ(RunCommand({"sh", "-c", "exec " + expanded}, Environment(), fSelection).status, 0)
			<< manager;
		EXPECT_EQ(Recorded(), expected) << manager;
	}

	// Dolphin and the DES-EMA file managers (Caja, PCManFM) take the Exec
	// value as a desktop entry's.
	std::string dolphinExec = ParseKeyFile(ReadFile(DataFile("kio/servicemenus/nookwrangler-shape.desktop")))
		["Desktop Action nookwrangler-shape"]["Exec"];
	std::string actionExec = ParseKeyFile(ReadFile(DataFile("file-manager/actions/nookwrangler-shape.desktop")))
		["X-Action-Profile folders"]["Exec"];
	for (const auto& [manager, value] : {std::pair{"Dolphin", dolphinExec}, std::pair{"DES-EMA", actionExec}}) {
		// No shell takes part here: the expanded words become the argument vector directly.
		ASSERT_EQ(RunCommand(ExpandDesktopExec(value, fPaths), Environment(), fSelection).status, 0)
			<< manager << ": " << value;
		EXPECT_EQ(Recorded(), expected) << manager;
	}
}

TEST_F(IntegrateTest, TheFilesFollowTheirFormats)
{
	ASSERT_EQ(Integrate({"--command", fCommand}).status, 0);

	// Looking up a missing group or key in the map adds an empty string, so an absent entry fails
	// the comparison instead of crashing.
	auto nemo = ParseKeyFile(ReadFile(DataFile("nemo/actions/nookwrangler-shape.nemo_action")));
	EXPECT_EQ(nemo["Nemo Action"]["Extensions"], "dir;");
	EXPECT_EQ(nemo["Nemo Action"]["Selection"], "notnone");
	EXPECT_FALSE(nemo["Nemo Action"]["Name"].empty());

	std::string dolphinPath = DataFile("kio/servicemenus/nookwrangler-shape.desktop");
	struct stat info;
	ASSERT_EQ(stat(dolphinPath.c_str(), &info), 0);
	EXPECT_TRUE(info.st_mode & S_IXUSR) << "newer KDE Frameworks load only executable service menus";
	auto dolphin = ParseKeyFile(ReadFile(dolphinPath));
	EXPECT_EQ(dolphin["Desktop Entry"]["Type"], "Service");
	EXPECT_EQ(dolphin["Desktop Entry"]["MimeType"], "inode/directory;");
	EXPECT_EQ(dolphin["Desktop Entry"]["Actions"], "nookwrangler-shape;");
	EXPECT_FALSE(dolphin["Desktop Action nookwrangler-shape"]["Name"].empty());

	auto action = ParseKeyFile(ReadFile(DataFile("file-manager/actions/nookwrangler-shape.desktop")));
	EXPECT_EQ(action["Desktop Entry"]["Type"], "Action");
	EXPECT_EQ(action["Desktop Entry"]["Profiles"], "folders;");
	EXPECT_EQ(action["X-Action-Profile folders"]["MimeTypes"], "inode/directory;");

	if (!testlib::HaveTool("desktop-file-validate") || !testlib::HaveTool("xmllint"))
		TESTLIB_MISSING_TOOL("desktop-file-validate (desktop-file-utils) or xmllint (libxml2-utils) is missing");
	// The validator knows only Application, Link and Directory entries: what
	// it says of the KDE and DES-EMA keys is their format, anything else a fault.
	const std::regex formatOwn(
		"(only valid for type \"Application\"|\"Action\" for key \"Type\"|"
		"should start with \"X-\")");
	// Each line of output must match one of the tolerated messages; no output at all passes as
	// well. The exit status is not looked at.
	for (const std::string& file : {dolphinPath, DataFile("file-manager/actions/nookwrangler-shape.desktop")}) {
		std::istringstream lines(RunCommand({"desktop-file-validate", file}).output);
		for (std::string line; std::getline(lines, line);)
			EXPECT_TRUE(std::regex_search(line, formatOwn)) << line;
	}
	// With --noout xmllint prints only its complaints, so run.output explains a failure.
	desktop::Run xml = RunCommand({"xmllint", "--noout", ThunarFile()});
	EXPECT_EQ(xml.status, 0) << xml.output;
}

TEST_F(IntegrateTest, ThunarKeepsTheUsersOwnActionsAndRemoveUndoesEverything)
{
	// The two actions are laid out differently, one spread over lines and one on a single line,
	// with empty elements and an escaped "&amp;&amp;". A merge that reformatted or unescaped them
	// would fail the byte comparison after removal.
	const std::string usersFile =
		"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<actions>\n"
		"<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Open Terminal Here</name>\n"
		"\t<unique-id>1385392222365423-1</unique-id>\n"
		"\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
		"\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n"
		"\t<startup-notify/>\n\t<directories/>\n</action>\n"
		"<action><icon></icon><name>Mine</name><unique-id>7-2</unique-id><command>echo %F &amp;&amp; true</command>"
		"<description></description><patterns>*.txt</patterns><text-files/></action>\n"
		"</actions>\n";
	ASSERT_EQ(RunCommand({"mkdir", "-p", fHome + "/.config/Thunar"}).status, 0);
	desktop::WriteFile(ThunarFile(), usersFile);

	// Each run first keeps the file as it found it.
	ASSERT_EQ(Integrate({"--command", fCommand}).status, 0);
	EXPECT_EQ(ReadFile(ThunarFile() + ".bak"), usersFile);
	std::string firstMerge = ReadFile(ThunarFile());
	ASSERT_EQ(Integrate({"--command", fCommand}).status, 0);
	// The backup is renewed on each run, so after the second it holds the first merge and no
	// longer the user's original.
	EXPECT_EQ(ReadFile(ThunarFile() + ".bak"), firstMerge);
	std::string merged = ReadFile(ThunarFile());
	EXPECT_EQ(merged, firstMerge) << "a second run changes nothing";
	EXPECT_NE(merged.find("<unique-id>1385392222365423-1</unique-id>"), std::string::npos) << merged;
	EXPECT_NE(merged.find("<command>echo %F &amp;&amp; true</command>"), std::string::npos) << merged;
	// The first and last positions differ as soon as the id occurs twice.
	EXPECT_EQ(merged.find("nookwrangler-shape"), merged.rfind("nookwrangler-shape")) << "ours once: " << merged;

	desktop::Run removed = Integrate({"--remove"});
	ASSERT_EQ(removed.status, 0) << removed.output;
	// Compares the whole file, so the layout must come back too, not just the actions.
	EXPECT_EQ(ReadFile(ThunarFile()), usersFile);
	for (const char* file : {"nautilus/scripts/Shape with Nookwrangler", "nemo/actions/nookwrangler-shape.nemo_action",
			 "kio/servicemenus/nookwrangler-shape.desktop", "file-manager/actions/nookwrangler-shape.desktop"})
		EXPECT_NE(access(DataFile(file).c_str(), F_OK), 0) << file;
}

TEST_F(IntegrateTest, AThunarFileItCannotReadIsLeftAlone)
{
	ASSERT_EQ(RunCommand({"mkdir", "-p", fHome + "/.config/Thunar"}).status, 0);
	// Ends inside an element, so it is not well-formed XML.
	const std::string broken = "<actions>\n<action><name>half";
	desktop::WriteFile(ThunarFile(), broken);
	desktop::Run run = Integrate({"--command", fCommand});
	// All three matter: a failing status, a message saying so, and the file's bytes unchanged.
	EXPECT_NE(run.status, 0);
	EXPECT_NE(run.output.find("left as it is"), std::string::npos) << run.output;
	EXPECT_EQ(ReadFile(ThunarFile()), broken);
}

TEST_F(IntegrateTest, RefusesACommandThatIsNotThere)
{
	desktop::Run run = Integrate({"--command", fHome + "/nowhere"});
	EXPECT_NE(run.status, 0);
	EXPECT_NE(run.output.find("no nookwrangler command"), std::string::npos) << run.output;
	// Even the folder must be absent, which shows that the command is checked before this action
	// is written.
	EXPECT_NE(access(DataFile("nemo").c_str(), F_OK), 0) << "nothing written";
}

} // namespace
