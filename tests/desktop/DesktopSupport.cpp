/*
 * Runs a command under a changed environment with its output captured, reads and writes whole
 * files, parses grouped key files and expands command templates as file managers do. A child's
 * output goes through one pipe to a reader thread while the calling thread waits for the exit.
 * ExpandDesktopExec yields an argument vector ready for RunCommand, whereas ExpandShellCommand
 * yields one line that a shell still has to parse.
 */
#include "DesktopSupport.h"

#include "Wait.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktop {

Run RunCommand(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& environment, const std::string& cwd)
{
	Run run;
	int pipeEnds[2];
	// Close-on-exec drops the child's original pipe ends at execvp, leaving just the copies on its
	// standard output and error.
	if (pipe2(pipeEnds, O_CLOEXEC) != 0)
		return run;
	pid_t child = fork();
	if (child == 0) {
		dup2(pipeEnds[1], STDOUT_FILENO);
		dup2(pipeEnds[1], STDERR_FILENO);
		for (const auto& [name, value] : environment) {
			if (value == "-")
				unsetenv(name.c_str());
			else
				setenv(name.c_str(), value.c_str(), 1);
		}
		// _exit leaves without running the exit handlers inherited from the test program; 126
		// means a bad folder, 127 a command that could not be started.
		if (!cwd.empty() && chdir(cwd.c_str()) != 0)
			_exit(126);
		std::vector<char*> args;
		for (const std::string& arg : argv)
			args.push_back(const_cast<char*>(arg.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		_exit(127);
	}
	// While this write end stayed open, read would never report the end of the output and the join
	// below would hang.
	close(pipeEnds[1]);
	// Read while it runs, so that a talkative command cannot fill the pipe.
	std::thread reader([&] {
		char buffer[4096];
		ssize_t got;
		while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
			run.output.append(buffer, got);
	});
	int status;
	if (!testlib::WaitForExit(child, &status, std::chrono::seconds(120))) {
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
		status = -1;
	}
	// The thread appends to run.output, so it must have finished before run is returned.
	reader.join();
	close(pipeEnds[0]);
	run.status = status;
	return run;
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
	std::ofstream(path, std::ios::binary) << content;
}

KeyFile ParseKeyFile(const std::string& text)
{
	KeyFile groups;
	std::istringstream lines(text);
	std::string line, group;
	while (std::getline(lines, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		if (line.front() == '[' && line.back() == ']') {
			group = line.substr(1, line.size() - 2);
			groups[group];
			continue;
		}
		size_t equals = line.find('=');
		// Splits at the first equals sign: "Exec=env A=b" gives key "Exec" and value "env A=b".
		if (equals != std::string::npos)
			groups[group][line.substr(0, equals)] = line.substr(equals + 1);
	}
	return groups;
}

namespace {

// The key file's own escapes: \s \n \t \r \\.
std::string UnescapeKeyValue(const std::string& value)
{
	std::string out;
	for (size_t i = 0; i < value.size(); i++) {
		if (value[i] != '\\' || i + 1 == value.size()) {
			out += value[i];
			continue;
		}
		char next = value[++i];
		out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
	}
	return out;
}

// Closes the quotes around each single quote: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& word)
{
	std::string quoted = "'";
	for (char c : word)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

} // namespace

std::vector<std::string> ExpandDesktopExec(const std::string& value,
	const std::vector<std::string>& files)
{
	// Two layers come off in this order: four backslashes inside quotes become two here and one in
	// the loop below.
	std::string line = UnescapeKeyValue(value);
	std::vector<std::string> words;
	std::string word;
	bool inWord = false, quoted = false;
	for (size_t i = 0; i < line.size(); i++) {
		char c = line[i];
		if (quoted) {
			if (c == '\\' && i + 1 < line.size() && std::string("\"`$\\").find(line[i + 1]) != std::string::npos)
				word += line[++i];
			else if (c == '"')
				quoted = false;
			else
				word += c;
		} else if (c == '"') {
			// Setting inWord here lets "" count as an empty argument.
			quoted = inWord = true;
		} else if (c == ' ') {
			if (inWord)
				words.push_back(word);
			word.clear();
			inWord = false;
		} else {
			word += c;
			inWord = true;
		}
	}
	if (inWord)
		words.push_back(word);

	std::vector<std::string> argv;
	for (const std::string& each : words) {
		if (each == "%F")
			argv.insert(argv.end(), files.begin(), files.end());
		else
			argv.push_back(each);
	}
	return argv;
}

std::string ExpandShellCommand(const std::string& line, const std::vector<std::string>& files)
{
	std::string quotedFiles;
	for (const std::string& file : files)
		quotedFiles += (quotedFiles.empty() ? "" : " ") + ShellQuote(file);
	std::string expanded = line;
	// Files are substituted in one step, so a file itself named %F is not expanded again.
	size_t at = expanded.find("%F");
	if (at != std::string::npos)
		expanded.replace(at, 2, quotedFiles);
	return expanded;
}

} // namespace desktop
