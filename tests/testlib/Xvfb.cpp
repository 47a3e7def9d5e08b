/*
 * Runs one X server for the whole test program and works with it through command-line tools.
 * StartXvfb has Launch fork the server and wait for its display number, which goes into the shared
 * Server object and into DISPLAY. Screenshot and Xdotool find the server through that variable, so
 * StartXvfb has to succeed first. The server is stopped when the static object is destroyed.
 */
#include "Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace testlib {

namespace {

struct Server {
	// Set only after the server has answered, so a failed start leaves -1: the destructor then has
	// nothing to stop, and a later StartXvfb tries again.
	pid_t pid = -1;
	std::string display;

	// Xvfb misses a SIGTERM that lands just before it goes to sleep, and
	// then sleeps for minutes: it is asked again until it ends, and killed
	// when it does not.
	~Server()
	{
		if (pid <= 0)
			return;
		int status;
		// Thirty tries of 100 ms give the server about 3 seconds before SIGKILL.
		for (int attempt = 0; attempt < 30; attempt++) {
			kill(pid, SIGTERM);
			if (WaitForExit(pid, &status, std::chrono::milliseconds(100)))
				return;
		}
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
};

Server& TheServer()
{
	static Server server;
	return server;
}

constexpr int kStartSeconds = 20;

// One line from the descriptor, without its newline; false when none came
// within kStartSeconds (end of file gives what came, maybe nothing).
bool ReadLine(int fd, std::string* line)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
	char c;
	while (ReadableBy(fd, deadline)) {
		if (read(fd, &c, 1) != 1 || c == '\n')
			return true;
		*line += c;
	}
	return false;
}

// Xvfb writes the display number to the descriptor once it accepts clients.
bool Launch(Server& server, std::string* error)
{
	// This pipe is made without O_CLOEXEC because Xvfb must inherit fds[1], whose number it gets
	// as an argument.
	int fds[2];
	if (pipe(fds) != 0) {
		*error = "pipe failed";
		return false;
	}
	pid_t parent = getpid();
	pid_t pid = fork();
	if (pid == 0) {
		close(fds[0]);
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		// If the parent died before prctl took effect, the death signal would never come; a
		// changed parent pid shows that.
		if (getppid() != parent)
			_exit(1);
		int null = open("/dev/null", 0);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		std::string fd = std::to_string(fds[1]);
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
			"-screen", "0", "1024x768x24", (char*)nullptr);
		_exit(127);
	}
	// With the parent's copy closed, a server that exits early or cannot be run gives end of file
	// at once instead of a 20 second wait.
	close(fds[1]);
	if (pid < 0) {
		close(fds[0]);
		*error = "fork failed";
		return false;
	}
	std::string number;
	bool answered = ReadLine(fds[0], &number);
	close(fds[0]);
	// An answer without a number means the pipe closed before the server was ready; no answer
	// means the time ran out.
	if (!answered || number.empty()) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		*error = answered ? "Xvfb did not start (is the xvfb package installed?)"
			: "Xvfb did not accept clients within " + std::to_string(kStartSeconds) + " s";
		return false;
	}
	server.pid = pid;
	server.display = ":" + number;
	setenv("DISPLAY", server.display.c_str(), 1);
	return true;
}

uint32_t BigEndian32(const unsigned char* p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int MaskShift(uint32_t mask)
{
	// Counts the zero bits below the mask: 0xff00 gives 8. The test for zero keeps an empty mask
	// from looping forever.
	int shift = 0;
	while (mask != 0 && !(mask & 1)) {
		mask >>= 1;
		shift++;
	}
	return shift;
}

// An XWD file of a 24- or 32-bit TrueColor screen.
Image ParseXwd(const std::string& data)
{
	Image image;
	if (data.size() < 100)
		return image;
	auto field = [&](int index) {
		// Header fields are 4 bytes each, most significant byte first, so field 4 starts at byte
		// 16.
		return BigEndian32(reinterpret_cast<const unsigned char*>(data.data()) + 4 * index);
	};
	uint32_t headerSize = field(0), width = field(4), height = field(5);
	uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
	uint32_t red = field(14), green = field(15), blue = field(16), colors = field(19);
	// The pixels follow the header and a colour table of 12 bytes an entry: a 100-byte header with
	// 256 colours puts them at 3172.
	size_t start = headerSize + size_t(colors) * 12;
	if (bitsPerPixel != 32 || data.size() < start + size_t(bytesPerLine) * height)
		return image;
	image.width = int(width);
	image.height = int(height);
	image.pixels.resize(size_t(width) * height);
	for (uint32_t y = 0; y < height; y++) {
		// Rows are bytesPerLine apart, which may be more than 4 * width.
		const unsigned char* row
			= reinterpret_cast<const unsigned char*>(data.data()) + start + size_t(y) * bytesPerLine;
		for (uint32_t x = 0; x < width; x++) {
			const unsigned char* p = row + 4 * x;
			// With byteOrder 0 the bytes 33 22 11 00 (hex) give 0x00112233, and a red mask of
			// 0xff0000 then yields 0x11.
			uint32_t v = byteOrder == 0
				? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
				: BigEndian32(p);
			uint32_t r = (v & red) >> MaskShift(red), g = (v & green) >> MaskShift(green),
				b = (v & blue) >> MaskShift(blue);
			image.pixels[size_t(y) * width + x] = r << 16 | g << 8 | b;
		}
	}
	return image;
}

} // namespace

bool StartXvfb(std::string* error)
{
	Server& server = TheServer();
	if (server.pid > 0)
		return true;
	std::string reason;
	bool started = Launch(server, &reason);
	if (!started && error != nullptr)
		*error = reason;
	return started;
}

const std::string& XvfbDisplay()
{
	return TheServer().display;
}

Image Screenshot()
{
	// If xwd writes nothing, ParseXwd returns an Image it has not filled in.
	return ParseXwd(CommandOutput("xwd -root -silent 2>/dev/null"));
}

int Xdotool(const std::string& arguments)
{
	return CommandStatus("xdotool " + arguments + " >/dev/null 2>&1");
}

} // namespace testlib
