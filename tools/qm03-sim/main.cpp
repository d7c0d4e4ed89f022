// qm03-sim: a QM-03 converter on a pseudo-terminal, for trying the diagnostic tool without the hardware.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "bootloader.h"
#include "converter.h"
#include "eeprom.h"

namespace {

using namespace qm03sim;
using Clock = std::chrono::steady_clock;

// Printed by --help and after every usage error. It lists the same options that parseOptions
// accepts and the same commands that Simulator::command accepts.
constexpr const char* kUsage =
    "usage: qm03-sim [options]\n"
    "Simulated QM-03 converter on a pseudo-terminal. Prints \"PORT <path>\" first, then\n"
    "streams data frames and answers settings requests on that port.\n"
    "\n"
    "options:\n"
    "  --protocol 1|2    protocol version of the data frames (default 2)\n"
    "  --rate N          data frames per second, 1 to 1000 (default 45: five cycles of types 0..8)\n"
    "  --steady          constant documented values instead of moving ones\n"
    "  --backlog N       unread bytes on the port before they are dropped, as a line nobody\n"
    "                    reads loses them (default 512)\n"
    "  --link PATH       also reach the port through a symlink at PATH (removed at exit)\n"
    "  --eeprom FILE     load the EEPROM image from FILE if it exists; save it on every write and at exit\n"
    "  --silent          start silent (no output until the talk command)\n"
    "  --only-9600       talk sense only while the port is set to 9600 baud, garbage otherwise\n"
    "  --garbage         garbage only, at any speed\n"
    "  --ignore-writes   count write requests but keep the EEPROM as it is\n"
    "  --junk            send one burst of junk before the first frame\n"
    "  --exit-on-eof     exit when standard input closes (default: keep running)\n"
    "  --no-bootloader   the bootloader never answers, as on a converter whose reset does not reach it\n"
    "  --flash-out FILE  write the bootloader's flash image (256 KiB, raw) to FILE each time a\n"
    "                    programmer leaves programming mode\n"
    "  --help            this text\n"
    "\n"
    "commands on standard input, one per line:\n"
    "  silent | talk | junk | only9600 on | only9600 off | garbage on | garbage off | ignorewrites on | ignorewrites off\n"
    "  set <address> <value> | fault <byte> <value>|off | stats | flash | quit\n"
    "stats prints: STATS reads=<n> writes=<n> frames=<n> bytes_in=<n>\n"
    "flash prints: FLASH sessions=<n> pages=<n> bytes=<n> (what programmers wrote)\n"
    "\n"
    "A well-formed STK500v2 message (avrdude -c wiring) on the port enters the ATmega2560 bootloader:\n"
    "telemetry stops until the programmer leaves programming mode or is silent for 3 s.\n";

// Command-line settings with their defaults. The Simulator constructor copies the four switch
// values into the Converter.
struct Options {
    int protocol = 2;
    int rate = 45;
    int backlog = 512;  // unread bytes on the port before they are dropped
    bool steady = false;
    std::string link;
    std::string eepromFile;
    bool silent = false;
    bool only9600 = false;
    bool garbage = false;
    bool ignoreWrites = false;
    bool junk = false;
    bool exitOnEof = false;
    bool noBootloader = false;
    std::string flashOut;
};

// Exits with status 2, so callers never continue past a usage error.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "qm03-sim: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts only unsigned decimal digits, at most nine of them, so the value stays below 1000000000
// and cannot overflow int. Signs, spaces and empty text give nullopt.
std::optional<int> parseInt(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Both "--rate=30" and "--rate 30" work; the split applies only to arguments starting with
        // "--".
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Returns the inline value, or else consumes the next argument and advances i so it is not
        // read as an option.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--protocol") {
            const auto v = parseInt(value());
            if (!v || (*v != 1 && *v != 2)) usageError("--protocol takes 1 or 2");
            o.protocol = *v;
        } else if (arg == "--rate") {
            const auto v = parseInt(value());
            if (!v || *v < 1 || *v > 1000) usageError("--rate takes 1 to 1000");
            o.rate = *v;
        } else if (arg == "--backlog") {
            const auto v = parseInt(value());
            if (!v || *v < 1) usageError("--backlog takes a number of bytes");
            o.backlog = *v;
        } else if (arg == "--link") {
            o.link = value();
        } else if (arg == "--eeprom") {
            o.eepromFile = value();
        } else if (arg == "--flash-out") {
            o.flashOut = value();
        } else if (inlineValue) {
            usageError(arg + " takes no value");
        } else if (arg == "--steady") {
            o.steady = true;
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--only-9600") {
            o.only9600 = true;
        } else if (arg == "--garbage") {
            o.garbage = true;
        } else if (arg == "--ignore-writes") {
            o.ignoreWrites = true;
        } else if (arg == "--junk") {
            o.junk = true;
        } else if (arg == "--exit-on-eof") {
            o.exitOnEof = true;
        } else if (arg == "--no-bootloader") {
            o.noBootloader = true;
        } else {
            usageError("unknown option " + arg);
        }
    }
    return o;
}

// Set by the handler and read by the run loop; sig_atomic_t makes the store indivisible.
volatile sig_atomic_t gStop = 0;
void onStopSignal(int) { gStop = 1; }

// master is the simulator's end; path names the slave end the tool opens.
struct Pty {
    int master = -1;
    int slave = -1;  // kept open so that the tool closing its end never leaves the master with EIO
    std::string path;
};

std::optional<Pty> openPty() {
    Pty p;
    p.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (p.master < 0 || grantpt(p.master) != 0 || unlockpt(p.master) != 0) return std::nullopt;
    const char* name = ptsname(p.master);
    if (name == nullptr) return std::nullopt;
    p.path = name;
    p.slave = open(name, O_RDWR | O_NOCTTY);
    if (p.slave < 0) return std::nullopt;
    termios t{};
    if (tcgetattr(p.slave, &t) != 0) return std::nullopt;
    // Raw and without echo: echoed frames would come back to us as requests.
    cfmakeraw(&t);
    // 57600 is only the starting speed. The tool may change it, and lineAt9600 reads whatever it
    // set.
    cfsetispeed(&t, B57600);
    cfsetospeed(&t, B57600);
    if (tcsetattr(p.slave, TCSANOW, &t) != 0) return std::nullopt;
    const int flags = fcntl(p.master, F_GETFL);
    // The non-blocking master lets flushOut and readLine return at once instead of stalling the
    // loop.
    fcntl(p.master, F_SETFL, flags | O_NONBLOCK);
    return p;
}

bool lineAt9600(const Pty& p) {
    termios t{};
    // A speed the tool sets on its end shows in the slave's settings. Only the output speed is
    // compared, and a failed query counts as not 9600.
    if (tcgetattr(p.slave, &t) != 0) return false;
    return cfgetospeed(&t) == B9600;
}

bool createLink(const std::string& link, const std::string& target) {
    struct stat st{};
    // An existing file that is not a symlink is never replaced; an existing symlink is replaced.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "qm03-sim: %s exists and is not a symlink\n", link.c_str());
            return false;
        }
        unlink(link.c_str());  // left over from an earlier run
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "qm03-sim: cannot create %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void removeLink(const std::string& link, const std::string& target) {
    char buffer[4096];
    // One byte is kept back for the terminator, which readlink does not write.
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) return;
    buffer[n] = '\0';
    if (target == buffer) unlink(link.c_str());  // only ours: another run may have taken the name
}

void printLine(const std::string& line) {
    // Flushed at once, so a parent reading stdout through a pipe sees PORT, STATS and FLASH lines
    // without waiting for a buffer to fill.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    // Example: "  stats\r" gives "stats"; blank text gives an empty string.
    return s.substr(first, last - first + 1);
}

// Owns the pseudo-terminal, the Converter and the Bootloader, and runs a single-threaded loop. The
// loop sends frames on a fixed schedule, routes port bytes to the bootloader or the converter,
// reads commands from standard input, and flushes a bounded output queue to the master.
class Simulator {
public:
    Simulator(const Options& o, Pty pty, EepromImage image)
        : options_(o), pty_(std::move(pty)), converter_(o.protocol, o.steady, image) {
        converter_.switches.silent = o.silent;
        converter_.switches.only9600 = o.only9600;
        converter_.switches.garbage = o.garbage;
        converter_.switches.ignoreWrites = o.ignoreWrites;
    }

    int run() {
        const auto start = Clock::now();
        // Example: rate 45 gives 1000000000 / 45 = 22222222 ns between frames; integer division
        // drops the remainder.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / options_.rate));
        auto nextFrameAt = start;
        if (options_.junk) queue(converter_.junk());
        bool stdinOpen = true;
        while (!quit_ && gStop == 0) {
            auto now = Clock::now();
            // Only a gap over one second is skipped; shorter lags are caught up by the loop below.
            if (now - nextFrameAt > std::chrono::seconds(1)) nextFrameAt = now;  // we were stopped; no burst
            // A bootloader whose programmer went quiet starts the application again.
            if (inBootloader_ && now - bootloaderHeardAt_ > kBootloaderPatience) leaveBootloader();
            // One frame per elapsed period. In the bootloader the slots pass without frames, so
            // telemetry resumes on schedule afterwards.
            while (now >= nextFrameAt) {
                if (!inBootloader_) sendFrame(std::chrono::duration<double>(now - start).count());
                nextFrameAt += period;
            }
            flushOut();

            pollfd fds[2] = {{pty_.master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            // POLLOUT is requested only while output waits; otherwise ppoll would return at once
            // on a writable master.
            if (!out_.empty()) fds[0].events |= POLLOUT;
            // Once standard input is closed, it is left out of the set.
            const nfds_t count = stdinOpen ? 2 : 1;
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(nextFrameAt - Clock::now());
            timespec timeout{0, 0};
            // A deadline already passed gives a zero timeout, so the loop runs again at once.
            if (wait.count() > 0) timeout = {static_cast<time_t>(wait.count() / 1'000'000'000),
                                             static_cast<long>(wait.count() % 1'000'000'000)};
            sigset_t unblocked;
            sigemptyset(&unblocked);
            // The empty mask lets SIGINT and SIGTERM in only during the wait. A stop signal ends
            // the wait with EINTR, and the loop condition then sees gStop.
            if (ppoll(fds, count, &timeout, &unblocked) < 0) {
                if (errno == EINTR) continue;
                std::perror("qm03-sim: poll");
                return 1;
            }
            if (fds[0].revents & POLLIN) readLine();
            if (fds[0].revents & POLLOUT) flushOut();
            // Hang-up and error also lead to readCommands, whose read then returns 0 or fails,
            // marking input closed.
            if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
                if ((fds[1].revents & POLLNVAL) || !readCommands()) {
                    stdinOpen = false;
                    if (options_.exitOnEof) quit_ = true;
                }
            }
        }
        return 0;
    }

    const EepromImage& eeprom() const { return converter_.eeprom(); }
    void saveFlash() const {
        // Nothing is written unless a file was named and the bootloader answered at least one
        // message, so a run without programming leaves no file.
        if (options_.flashOut.empty() || bootloader_.counters().messages == 0) return;
        const std::string temporary = options_.flashOut + ".part";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const Bytes& flash = bootloader_.flash();
        out.write(reinterpret_cast<const char*>(flash.data()), static_cast<std::streamsize>(flash.size()));
        out.close();
        // Replaced in one step, so a reader never sees half an image.
        if (!out || std::rename(temporary.c_str(), options_.flashOut.c_str()) != 0)
            std::fprintf(stderr, "qm03-sim: cannot write %s\n", options_.flashOut.c_str());
    }

private:
    // queue drops any chunk that would pass this size, so the queue holds only whole frames and
    // answers.
    static constexpr std::size_t kOutLimit = 8192;
    // Silence after which run leaves the bootloader, matching the 3 s in the usage text.
    static constexpr auto kBootloaderPatience = std::chrono::seconds(3);

    void sendFrame(double seconds) {
        // Nobody reads the port (the tool is not connected): drop what piled up, as a real line loses it.
        int waiting = 0;
        // TIOCINQ on the slave counts bytes written to the master that the tool has not read.
        // Above the backlog they are flushed before the new frame goes in.
        if (ioctl(pty_.slave, TIOCINQ, &waiting) == 0 && waiting > options_.backlog)
            tcflush(pty_.slave, TCIFLUSH);
        // The line speed is read again for each frame, so a speed change takes effect on the next
        // one.
        queue(converter_.nextFrame(seconds, lineAt9600(pty_)));
    }

    void queue(const Bytes& bytes) {
        // A chunk that does not fit is dropped whole, never cut.
        if (out_.size() + bytes.size() > kOutLimit) return;
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

    void flushOut() {
        while (!out_.empty()) {
            const ssize_t n = write(pty_.master, out_.data(), out_.size());
            if (n <= 0) return;  // full or failing: try again when poll says so
            // A partial write leaves the unwritten tail for the next call.
            out_.erase(out_.begin(), out_.begin() + n);
        }
    }

    void readLine() {
        std::uint8_t buffer[4096];
        // Reads what the tool wrote to the slave end; because the master is non-blocking, n <= 0
        // simply means there is nothing to use.
        const ssize_t n = read(pty_.master, buffer, sizeof buffer);
        if (n <= 0) return;
        const auto size = static_cast<std::size_t>(n);
        // Every byte also goes to the bootloader: a whole, well-formed STK500v2 message is a
        // programmer that has reset the converter into it.
        bool left = false;
        // With --no-bootloader nothing is parsed, so the bootloader is never entered.
        const Bytes answers = options_.noBootloader ? Bytes{} : bootloader_.receive(buffer, size, left);
        // The first answer switches over; enterBootloader clears out_ before the answers are
        // queued.
        if (!answers.empty() && !inBootloader_) enterBootloader();
        if (inBootloader_) {
            // Each read while in the bootloader restarts the three-second patience.
            bootloaderHeardAt_ = Clock::now();
            queue(answers);
            flushOut();
            // Leaving happens after queuing, so the reply to leave-programming still goes out.
            if (left) leaveBootloader();
            return;
        }
        bool changed = false;
        // Frames are queued whole, so an answer always lands after the frame in progress.
        queue(converter_.receive(buffer, size, lineAt9600(pty_), changed));
        flushOut();
        // Every applied write saves the whole file, so a crash loses no write.
        if (changed && !options_.eepromFile.empty() && !saveEeprom(options_.eepromFile, converter_.eeprom()))
            std::fprintf(stderr, "qm03-sim: cannot save %s\n", options_.eepromFile.c_str());
    }

    // "set <address> <value>": an EEPROM word changed behind the program's back.
    void setWord(const std::string& words) {
        const auto space = words.find(' ');
        const auto address = parseInt(words.substr(0, space));
        const auto value = space == std::string::npos ? std::nullopt : parseInt(words.substr(space + 1));
        // The address must be below 256, which makes the uint8_t cast below exact.
        if (!address || !value || *address >= kEepromWords || *value > 65535) {
            std::fprintf(stderr, "qm03-sim: set takes an address below %d and a value up to 65535\n", kEepromWords);
            return;
        }
        converter_.setEepromWord(static_cast<std::uint8_t>(*address), static_cast<std::uint16_t>(*value));
        // Saved at once, just as a write from the port is.
        if (!options_.eepromFile.empty() && !saveEeprom(options_.eepromFile, converter_.eeprom()))
            std::fprintf(stderr, "qm03-sim: cannot save %s\n", options_.eepromFile.c_str());
    }

    // "fault <byte> <value>": DEF_DefautUC[byte] held at value; "fault <byte> off" lets it go.
    void setFault(const std::string& words) {
        const auto space = words.find(' ');
        const auto byte = parseInt(words.substr(0, space));
        const std::string rest = space == std::string::npos ? std::string() : words.substr(space + 1);
        // "off" becomes -1, which below clears the held value; any other text must be a number up
        // to 255.
        const auto value = rest == "off" ? std::optional<int>(-1) : parseInt(rest);
        // A byte index from 0 to 5 matches the six entries of faultBytes.
        if (!byte || !value || *byte >= 6 || *value > 255) {
            std::fprintf(stderr, "qm03-sim: fault takes a byte from 0 to 5 and a value up to 255, or off\n");
            return;
        }
        auto& held = converter_.switches.faultBytes[static_cast<std::size_t>(*byte)];
        if (*value < 0) held.reset();
        else held = static_cast<std::uint8_t>(*value);
    }

    void enterBootloader() {
        // From here, readLine sends every port byte to the bootloader until leaveBootloader.
        inBootloader_ = true;
        // The application stops mid-frame: what it had not yet sent, and what the programmer
        // has not yet read, is gone, so its answers are the first bytes it reads.
        out_.clear();
        tcflush(pty_.slave, TCIFLUSH);
    }

    void leaveBootloader() {
        inBootloader_ = false;
        // Forgets any half-read message so a later session starts clean. The flash image is kept
        // and saved.
        bootloader_.restart();
        saveFlash();
    }

    // Returns false once standard input is closed.
    bool readCommands() {
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted or not-ready read keeps input open.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) {
            // A last line without a newline is still run before input counts as closed.
            if (!commandLine_.empty()) command(commandLine_);
            commandLine_.clear();
            return false;
        }
        commandLine_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // Runs each complete line; a partial line waits in commandLine_ for more input.
        while ((end = commandLine_.find('\n')) != std::string::npos) {
            const std::string line = commandLine_.substr(0, end);
            commandLine_.erase(0, end + 1);
            command(line);
        }
        if (commandLine_.size() > 4096) commandLine_.clear();  // not a command anyone typed
        return true;
    }

    void command(const std::string& raw) {
        // Trimming drops surrounding blanks and the CR of lines ending in CRLF.
        const std::string line = trimmed(raw);
        if (line.empty()) return;
        if (line == "silent") {
            converter_.switches.silent = true;
        } else if (line == "talk") {
            converter_.switches.silent = false;
        } else if (line == "junk") {
            // Flushed at once so the burst lands ahead of the next frame.
            queue(converter_.junk());
            flushOut();
        } else if (line == "only9600 on") {
            converter_.switches.only9600 = true;
        } else if (line == "only9600 off") {
            converter_.switches.only9600 = false;
        } else if (line == "garbage on") {
            converter_.switches.garbage = true;
        } else if (line == "garbage off") {
            converter_.switches.garbage = false;
        } else if (line == "ignorewrites on") {
            converter_.switches.ignoreWrites = true;
        } else if (line == "ignorewrites off") {
            converter_.switches.ignoreWrites = false;
        } else if (line.rfind("set ", 0) == 0) {
            // The text after "set " goes to setWord as "address value".
            setWord(line.substr(4));
        } else if (line.rfind("fault ", 0) == 0) {
            setFault(line.substr(6));
        } else if (line == "stats") {
            printLine(converter_.statsLine());
        } else if (line == "flash") {
            const BootloaderCounters& c = bootloader_.counters();
            printLine("FLASH sessions=" + std::to_string(c.sessions) + " pages=" + std::to_string(c.pagesWritten) +
                      " bytes=" + std::to_string(c.bytesWritten));
        } else if (line == "quit") {
            quit_ = true;
        } else {
            std::fprintf(stderr,
                         "qm03-sim: unknown command '%s' (silent, talk, junk, only9600 on|off, garbage on|off, ignorewrites on|off, set, "
                         "fault, stats, flash, quit)\n",
                         line.c_str());
        }
    }

    Options options_;
    Pty pty_;
    Converter converter_;
    Bootloader bootloader_;
    // True from the first bootloader answer until leaving. While it is set, frames are skipped and
    // port bytes bypass the converter.
    bool inBootloader_ = false;
    // Time of the last port read while in the bootloader.
    Clock::time_point bootloaderHeardAt_;
    // Bytes waiting to be written to the master, capped by kOutLimit.
    Bytes out_;
    // Standard input text after its last newline.
    std::string commandLine_;
    bool quit_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    EepromImage image = defaultEeprom();
    // A missing or unreadable file leaves the defaults, since loadEeprom's result is not checked.
    if (!options.eepromFile.empty()) loadEeprom(options.eepromFile, image);

    std::optional<Pty> pty = openPty();
    if (!pty) {
        std::fprintf(stderr, "qm03-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The link is created only after the pseudo-terminal exists, because it points at its path.
    if (!options.link.empty() && !createLink(options.link, pty->path)) return 1;

    // Signals are only let through while waiting in ppoll, so none is missed between checks.
    signal(SIGPIPE, SIG_IGN);
    // Started in the background of an interactive shell: reading the terminal then fails instead of stopping us.
    signal(SIGTTIN, SIG_IGN);
    // The handler only sets gStop; run checks it on each pass.
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    // Printed before any frame, so a caller can take the port path from the first line.
    printLine("PORT " + pty->path);

    // Kept for removeLink after pty has been handed to the simulator.
    const std::string path = pty->path;
    Simulator simulator(options, *pty, image);
    const int status = simulator.run();
    // Saved again at exit, whether or not a programmer left programming mode.
    simulator.saveFlash();

    // Saved at exit even if no write arrived, so the file ends holding every word.
    if (!options.eepromFile.empty() && !saveEeprom(options.eepromFile, simulator.eeprom()))
        std::fprintf(stderr, "qm03-sim: cannot save %s\n", options.eepromFile.c_str());
    // removeLink deletes the link only if it still points at this run's port.
    if (!options.link.empty()) removeLink(options.link, path);
    return status;
}
