// Every command that reads a file refuses one that is not a regular file before opening it: a
// FIFO nobody writes would hold the command for good, a device would be read as if it were a
// file. Each command runs in a child process that an alarm ends, so that a command that blocks
// fails the test instead of hanging it.
#include "cli/cli.h"
#include "tests/manager/db_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace parvox {
namespace {

struct Bounded {
    int status = -1;  // -1: the command did not end within its time
    std::string err;
};

Bounded RunCliInChild(const std::vector<std::string>& args, unsigned seconds = 15) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::alarm(seconds);  // its default action ends the child
        std::ostringstream out, err;
        std::istringstream in;
        const int status = cli::Run(args, out, err, in);
        const std::string report = std::to_string(status) + "\n" + err.str();
        const bool sent = ::write(channel[1], report.data(), report.size()) ==
                          static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(channel[0]);
    int wait = 0;
    ::waitpid(pid, &wait, 0);
    Bounded r;
    const size_t line = report.find('\n');
    if (!WIFEXITED(wait) || WEXITSTATUS(wait) != 0 || line == std::string::npos) return r;
    r.status = std::stoi(report.substr(0, line));
    r.err = report.substr(line + 1);
    return r;
}

TEST(NonRegularFiles, EveryReadingCommandRefusesWhatIsNoRegularFile) {
    test::UseBerlinTime();
    SetCodePage("UTF-8");
    test::TempDir dir;
    const std::string db = dir.File("db.smsdb"), store = dir.File("phone.smsstore");
    struct Kind {
        std::string path;
        const char* name;
    };
    std::vector<Kind> kinds;
    for (const char* name : {"pipe.pvx", "pipe.xml", "pipe.bak"}) {
        const std::string fifo = dir.File(name);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        kinds.push_back({fifo, "a FIFO"});
    }
    kinds.push_back({"/dev/null", "a character device"});
    for (const Kind& kind : kinds) {
        const std::vector<std::vector<std::string>> commands = {
            {"--db", db, "import", kind.path},
            {"--db", db, "import", "--format", "xml", kind.path},
            {"verify", kind.path},
            {"dump", kind.path},
            {"phone", "--store", store, "restore", kind.path},
        };
        for (const auto& args : commands) {
            std::string call;
            for (const std::string& a : args) call += " " + a;
            SCOPED_TRACE(call);
            const Bounded r = RunCliInChild(args);
            EXPECT_EQ(r.status, 1) << (r.status == -1 ? "the command hung" : r.err);
            EXPECT_EQ(r.err, "Cannot open file '" + kind.path + "': It is " + kind.name +
                                 ", not a regular file.\n");
        }
    }
    // Nothing was stored on either side.
    CZorbelDoc doc(db);
    int32_t messages = -1;
    EXPECT_EQ(SqliteQueryInt(doc.Db(), "select count(*) from SMSMsg", messages), 0);
    EXPECT_EQ(messages, 0);
}

}  // namespace
}  // namespace parvox
