// Runs the real qm03-sim executable and talks to it through its pseudo-terminal, as the tool would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bootloader.h"

// Passed to posix_spawn so the simulator gets the test's environment.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
// The longest any wait for a line, bytes or an exit lasts.
constexpr auto kPatience = std::chrono::seconds(3);

// The steady type 5 frame, identical to the case in frames_test; finding it shows the line carries
// real telemetry.
const Bytes kSteadyType5{0x05, 0x08, 0x30, 0xD4, 0x2E, 0xE0, 0x07, 0xD0, 0x00, 0x64, 0x0A, 0x0D};

class SimProcess {
public:
    // Two pipes: the child reads commands from in[0] and prints to out[1], while the parent keeps
    // in[1] and out[0].
    explicit SimProcess(std::vector<std::string> args) {
        int in[2], out[2];
        // On a pipe failure pid_ stays -1, so started() is false.
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child closes the parent's ends, so the simulator sees end of input once the parent
        // closes in[1].
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // argv[0] is the executable path, and the list ends with nullptr as exec requires.
        args.insert(args.begin(), QM03_SIM_EXECUTABLE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // pid_ is set to -1 on failure, so started() is false and the destructor sends no quit.
        if (posix_spawn(&pid_, QM03_SIM_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's ends, so a read on stdout_ returns 0 once the simulator
        // exits.
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }

    // Asks the simulator to quit, waits up to kPatience, and only then kills and reaps it, so no
    // process is left running or unreaped.
    ~SimProcess() {
        if (pid_ > 0) {
            command("quit");
            if (!waitExit()) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
    }

    void command(const std::string& line) {
        const std::string text = line + "\n";
        // The failure is recorded but the test goes on; a lost command shows up as a missing
        // reply.
        if (write(stdin_, text.data(), text.size()) < 0) ADD_FAILURE() << "cannot write to the simulator";
    }

    // The next line the simulator prints, or "" after kPatience.
    std::string readLine() {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            // Lines already buffered come first, since one read can bring in several lines.
            if (const auto end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd p{stdout_, POLLIN, 0};
            // Polling in 100 ms slices lets the loop check the deadline often.
            if (poll(&p, 1, 100) <= 0) continue;
            char chunk[256];
            const ssize_t n = read(stdout_, chunk, sizeof chunk);
            // End of file or a read error stops the wait early and returns "".
            if (n <= 0) break;
            buffered_.append(chunk, static_cast<std::size_t>(n));
        }
        return {};
    }

    // Exit status after quit, or false when it did not exit in time.
    bool waitExit(int* status = nullptr) {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            int s = 0;
            // WNOHANG keeps the loop polling against the deadline; pid_ is reset so the destructor
            // neither sends quit nor kills a reaped process.
            if (waitpid(pid_, &s, WNOHANG) == pid_) {
                pid_ = -1;
                if (status) *status = s;
                return true;
            }
            usleep(10'000);
        }
        return false;
    }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
};

// The tool's side of the line: the slave opened raw at a given speed.
class Port {
public:
    Port(const std::string& path, speed_t speed) {
        // O_NONBLOCK keeps the open and reads from waiting on the pty; O_NOCTTY keeps it from
        // becoming the test's controlling terminal.
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        setSpeed(speed);
    }
    ~Port() {
        if (fd_ >= 0) close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void setSpeed(speed_t speed) {
        termios t{};
        tcgetattr(fd_, &t);
        // Raw mode turns off the line discipline, so bytes such as 0x0A and 0x0D pass unchanged
        // both ways.
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(fd_, TCSANOW, &t);
    }

    void send(const Bytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // Reads until `wanted` shows up (returns its offset in received()) or `patience` runs out (returns -1).
    long readUntil(const Bytes& wanted, std::chrono::milliseconds patience = kPatience) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            // The search covers everything received since the last forget, including bytes from
            // earlier waits.
            const auto found = std::search(received_.begin(), received_.end(), wanted.begin(), wanted.end());
            // An empty pattern never matches, so readUntil({}, t) just collects bytes for t and
            // returns -1.
            if (!wanted.empty() && found != received_.end()) return found - received_.begin();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return -1;
            pollfd p{fd_, POLLIN, 0};
            // Waits at most the time left; a timeout loops back to the deadline check.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t chunk[512];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n > 0) received_.insert(received_.end(), chunk, chunk + n);
        }
    }

    const Bytes& received() const { return received_; }
    void forget() { received_.clear(); }

private:
    int fd_ = -1;
    Bytes received_;
};

std::string portOf(SimProcess& sim) {
    const std::string line = sim.readLine();
    EXPECT_EQ(line.rfind("PORT /", 0), 0U) << "first line: " << line;
    // "PORT " is five characters, so the rest of the line is the slave's path.
    return line.size() > 5 ? line.substr(5) : std::string();
}

TEST(PtyRoundTrip, FrameThenSettingsReadAnsweredBetweenFrames) {
    SimProcess sim({"--steady"});
    ASSERT_TRUE(sim.started());
    Port port(portOf(sim), B57600);
    ASSERT_TRUE(port.isOpen());

    ASSERT_GE(port.readUntil(kSteadyType5), 0) << "no type 5 frame";
    port.forget();
    // A read of address 29; the steady image answers 42.
    port.send({0x1D, 0x00, 0x0A, 0x0D});
    const Bytes answer{0x1D, 0x02, 0x00, 0x2A, 0x0A, 0x0D};
    const long at = port.readUntil(answer);
    ASSERT_GE(at, 0) << "no answer to the read of address 29";
    // A match at offset 0 has nothing before it to check.
    if (at > 0) {
        // In the gap: what came before it ends with a frame terminator.
        ASSERT_GE(at, 2);
        EXPECT_EQ(port.received()[static_cast<std::size_t>(at) - 2], 0x0A);
        EXPECT_EQ(port.received()[static_cast<std::size_t>(at) - 1], 0x0D);
    }

    sim.command("stats");
    const std::string stats = sim.readLine();
    // Exactly one read and the four request bytes; the frame count depends on timing and is not
    // checked.
    EXPECT_EQ(stats.rfind("STATS reads=1 writes=0 frames=", 0), 0U) << stats;
    EXPECT_NE(stats.find(" bytes_in=4"), std::string::npos) << stats;

    sim.command("quit");
    int status = -1;
    ASSERT_TRUE(sim.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PtyRoundTrip, Only9600TalksSenseOnlyAt9600) {
    SimProcess sim({"--steady", "--only-9600", "--rate", "90"});
    ASSERT_TRUE(sim.started());
    Port port(portOf(sim), B57600);
    ASSERT_TRUE(port.isOpen());

    // Collects 400 ms of output at the wrong speed.
    port.readUntil({}, std::chrono::milliseconds(400));
    EXPECT_GT(port.received().size(), 20U) << "garbage expected at 57600";
    EXPECT_EQ(std::count(port.received().begin(), port.received().end(), 0x0A), 0);
    port.send({0x1D, 0x00, 0x0A, 0x0D});
    // Only once the request has been taken in may the speed change, or it would count as heard at 9600.
    std::string stats;
    const auto deadline = Clock::now() + kPatience;
    // Asks for stats until bytes_in=4 shows the request was taken in, up to kPatience.
    while (stats.find(" bytes_in=4") == std::string::npos && Clock::now() < deadline) {
        sim.command("stats");
        stats = sim.readLine();
    }
    // At 57600 the request is counted as bytes but gets no answer, and no frame counts as sent.
    EXPECT_EQ(stats.rfind("STATS reads=0 writes=0 frames=0 bytes_in=4", 0), 0U) << stats;

    port.setSpeed(B9600);
    EXPECT_GE(port.readUntil(kSteadyType5), 0) << "no valid frame at 9600";
}

TEST(PtyRoundTrip, EepromFileAndLinkOutliveOneRun) {
    const std::string base = ::testing::TempDir() + "qm03sim_rt_" + std::to_string(getpid());
    const std::string eeprom = base + ".eeprom";
    const std::string link = base + ".link";
    std::remove(eeprom.c_str());
    // 0x3840 is 14400, written to address 41.
    const Bytes writeAbs12{41, 2, 0x38, 0x40, 0x0A, 0x0D};  // 14400
    const Bytes readAbs12{41, 0, 0x0A, 0x0D};
    {
        SimProcess sim({"--eeprom", eeprom, "--link", link});
        ASSERT_TRUE(sim.started());
        portOf(sim);
        Port port(link, B57600);
        ASSERT_TRUE(port.isOpen()) << "link not usable";
        // Any frame terminator shows the simulator is streaming before the write is sent.
        ASSERT_GE(port.readUntil({0x0A, 0x0D}), 0);
        port.send(writeAbs12);
        port.send(readAbs12);
        // The read answer shows the write reached the EEPROM.
        EXPECT_GE(port.readUntil({41, 2, 0x38, 0x40, 0x0A, 0x0D}), 0);
        sim.command("quit");
        ASSERT_TRUE(sim.waitExit());
    }
    struct stat st{};
    // Quitting removes the link.
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
    std::ifstream saved(eeprom);
    std::stringstream text;
    text << saved.rdbuf();
    // The saved file holds the word as an "address value" line.
    EXPECT_NE(text.str().find("\n41 14400\n"), std::string::npos);

    // A second run loads the file and must answer the read with 14400, with no write this time.
    SimProcess again({"--eeprom", eeprom});
    ASSERT_TRUE(again.started());
    Port port(portOf(again), B57600);
    ASSERT_GE(port.readUntil({0x0A, 0x0D}), 0);
    port.send(readAbs12);
    EXPECT_GE(port.readUntil({41, 2, 0x38, 0x40, 0x0A, 0x0D}), 0);
    std::remove(eeprom.c_str());
}

TEST(PtyRoundTrip, AProgrammerGetsTheBootloaderAndTelemetryComesBackAfterwards) {
    const std::string flashOut = ::testing::TempDir() + "qm03sim_flash_" + std::to_string(getpid()) + ".bin";
    std::remove(flashOut.c_str());
    SimProcess sim({"--steady", "--flash-out", flashOut});
    ASSERT_TRUE(sim.started());
    Port port(portOf(sim), B57600);
    ASSERT_TRUE(port.isOpen());
    ASSERT_GE(port.readUntil(kSteadyType5), 0) << "no telemetry before";

    // Sign-on: the answer comes, and after it no more frames.
    port.send(qm03sim::stkMessage(1, {0x01}));
    // The sign-on answer, framed with the same sequence number.
    const Bytes signOn = qm03sim::stkMessage(1, {0x01, 0x00, 8, 'A', 'V', 'R', 'I', 'S', 'P', '_', '2'});
    ASSERT_GE(port.readUntil(signOn), 0) << "no answer to the sign-on";
    port.forget();
    // 300 ms of collecting must bring no bytes while the bootloader holds the line.
    port.readUntil({}, std::chrono::milliseconds(300));
    EXPECT_TRUE(port.received().empty()) << port.received().size() << " bytes while in the bootloader";

    // Word 0x8000 with the extended bit, byte 0x10000.
    port.send(qm03sim::stkMessage(2, {0x06, 0x80, 0x00, 0x80, 0x00}));
    ASSERT_GE(port.readUntil(qm03sim::stkMessage(2, {0x06, 0x00})), 0);
    // Writes the two bytes 0xCA 0xFE.
    port.send(qm03sim::stkMessage(3, {0x13, 0x00, 0x02, 0xC1, 10, 0x40, 0x4C, 0x20, 0x00, 0x00, 0xCA, 0xFE}));
    ASSERT_GE(port.readUntil(qm03sim::stkMessage(3, {0x13, 0x00})), 0);
    // Leaving programming mode ends the session, after which telemetry must resume.
    port.send(qm03sim::stkMessage(4, {0x11, 1, 1}));
    ASSERT_GE(port.readUntil(qm03sim::stkMessage(4, {0x11, 0x00})), 0);

    port.forget();
    EXPECT_GE(port.readUntil(kSteadyType5), 0) << "no telemetry after leaving programming mode";
    sim.command("flash");
    // One session, one page and two bytes.
    EXPECT_EQ(sim.readLine(), "FLASH sessions=1 pages=1 bytes=2");

    std::ifstream file(flashOut, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The flash-out file holds the whole flash image, with the written bytes at 0x10000.
    ASSERT_EQ(image.size(), qm03sim::kFlashBytes);
    EXPECT_EQ(static_cast<std::uint8_t>(image[0x10000]), 0xCA);
    EXPECT_EQ(static_cast<std::uint8_t>(image[0x10001]), 0xFE);
    // The byte after the written ones stays erased, 0xFF.
    EXPECT_EQ(static_cast<std::uint8_t>(image[0x10002]), 0xFF);
    std::remove(flashOut.c_str());
}

TEST(PtyRoundTrip, ABootloaderLeftWithoutAWordStartsTheApplicationAgain) {
    SimProcess sim({"--steady"});
    ASSERT_TRUE(sim.started());
    Port port(portOf(sim), B57600);
    ASSERT_TRUE(port.isOpen());
    port.send(qm03sim::stkMessage(1, {0x01}));
    // Sign-on with no further message, so the bootloader is left waiting.
    ASSERT_GE(port.readUntil(qm03sim::stkMessage(1, {0x01, 0x00, 8, 'A', 'V', 'R', 'I', 'S', 'P', '_', '2'})), 0);
    port.forget();
    // Three seconds of silence from the programmer, then frames again.
    EXPECT_GE(port.readUntil(kSteadyType5, std::chrono::seconds(8)), 0);
}

}  // namespace
