// Sessions through tiltrix-sim: one program at a time on a served module, across the
// connections of several tools, with the holder's process as the kernel names it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modulelink/discovery.h"
#include "modulelink/session_claim.h"
#include "platform/clock.h"
#include "platform/hid/process_id.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_hid_host.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/served_protocol.h"
#include "platform/hid/served/session_protocol.h"
#include "platform/hid/served/socket_location.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim {
namespace {

using namespace test_support;
using Kind = served::ServedConnection::Answer::Kind;

constexpr char kSerial[] = "TX000001";
// RawPeer opens this interface. Its claims have to collide with those made through the tool's
// SpecialMode(), so both must belong to the one module the server starts with.
constexpr char kSpecialModePath[] = "sim-1.1";

TEST(SessionProtocol, AnswersRoundTripAndNamesAreTokens) {
    // Busy is covered with and without a known holder, and with a holder whose name is empty,
    // which still has to survive as a token.
    const std::vector<hid::SessionClaim> claims = {
        {hid::SessionStatus::Held, std::nullopt},
        {hid::SessionStatus::Held, std::nullopt, hid::AnswersDue::MayStillCome},
        {hid::SessionStatus::Busy, std::nullopt},
        {hid::SessionStatus::Busy, hid::SessionHolder{"calibration", 4711}},
        {hid::SessionStatus::Busy, hid::SessionHolder{"", 1}},
    };
    for (const auto& claim : claims) {
        const auto decoded = served::DecodeSessionClaim(served::EncodeSessionClaim(claim));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->status, claim.status);
        EXPECT_EQ(decoded->holder, claim.holder);
        EXPECT_EQ(decoded->left, claim.left);
    }
    for (const auto due : {hid::AnswersDue::None, hid::AnswersDue::MayStillCome}) {
        EXPECT_EQ(served::DecodeAnswersDue(served::EncodeAnswersDue(due)), due);
    }
    EXPECT_FALSE(served::DecodeAnswersDue(std::vector<std::string>{"late"}));
    EXPECT_FALSE(served::DecodeAnswersDue(std::vector<std::string>{"due", "due"}));
    // A holder needs both a name and a process, and the process must be a non-negative number that
    // fits; the last entry exceeds 64 bits.
    const std::vector<std::vector<std::string>> broken = {
        {},
        {"held", "x"},
        {"held", "due", "due"},
        {"taken"},
        {"busy", "calibration"},
        {"busy", "calibration", "-1"},
        {"busy", "calibration", "x"},
        {"busy", "calibration", "99999999999999999999"}};
    for (const auto& tokens : broken) EXPECT_FALSE(served::DecodeSessionClaim(tokens));

    EXPECT_EQ(served::ProgramToken("tiltrix-sim_2.0+"), "tiltrix-sim_2.0+");
    // Replacement works byte by byte: '|' and the two UTF-8 bytes of one letter give the three
    // underscores at the end.
    EXPECT_EQ(served::ProgramToken("cal ib\nration|\xC3\x84"), "cal_ib_ration___");
    EXPECT_EQ(served::ProgramToken(""), "-");
    EXPECT_EQ(served::ProgramToken(std::string(100, 'a')),
              std::string(served::kMaxProgramNameLength, 'a'));
}

// Runs a server with one module and plays two programs against it: tool goes through the ordinary
// client classes, while a raw peer sends single requests and sees the answers word for word. Both
// live in the test process, so the kernel names the same process for either.
class ServedSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        int notices = 0;
        // The callback is set before the server starts, so the notice of its arrival cannot be
        // missed. Opening the module has to wait for that notice.
        served.SetDeviceChangeCallback([&] { ++notices; });
        server.emplace(std::vector<std::string>{"--modules", "1"});
        ASSERT_TRUE(AwaitNotices(served, [&] { return notices > 0; }));
        // The callback refers to the local notices, which is gone once SetUp returns.
        served.SetDeviceChangeCallback(nullptr);
        ASSERT_TRUE(OpenModuleBySerial(served, u"TX000001", tool));
    }

    // A peer that speaks the protocol line by line, its interface open.
    std::unique_ptr<served::ServedConnection> RawPeer() {
        // The checks here are EXPECT and not ASSERT because ASSERT needs a function returning
        // void. After a failed connection the caller gets a null pointer.
        auto peer = served::ServedConnection::Open(served::SocketPath());
        EXPECT_TRUE(peer);
        if (peer) {
            EXPECT_EQ(Call(*peer, served::verb::kOpen, {kSpecialModePath}).kind, Kind::Ok);
        }
        return peer;
    }
    static served::ServedConnection::Answer Call(served::ServedConnection& peer,
                                                 std::string_view verb,
                                                 std::vector<std::string> arguments) {
        // The deadline is computed anew for each call, so a slow request does not eat into the
        // time of the next.
        return peer.Call(verb, std::move(arguments), served::DeadlineAfter(served::kAnswerMargin));
    }
    // The process number 1 is deliberately not the test's own, so a test can tell whether the
    // server believed it.
    hid::SessionClaim ToolClaim() { return tool.SpecialMode()->ClaimSession({"regwright", 1}); }
    // The server learns of a peer that hung up on its own thread, soon after.
    ModuleSessionClaim ToolClaimWithin(std::chrono::milliseconds limit) {
        // Asking once right after a hang-up could still find the session busy, hence a claim with
        // a time limit.
        return ClaimModuleSession(tool, "regwright", realClock, limit);
    }

    // Members are destroyed in reverse order: the tool's handles go first, then the server, then
    // the client host, and the runtime directory last.
    RuntimeDirectory runtime;
    hid::ServedHidHost served;
    // Optional, so that SetUp can start the server after the callback is in place.
    std::optional<ServeProcess> server;
    ModuleDevice tool;
    SystemClock realClock;
    const std::int64_t ownProcess = hid::CurrentProcessId();
};

TEST_F(ServedSessionTest, TheHoldersProcessComesFromTheKernelAndItsNameIsCleaned) {
    auto peer = RawPeer();
    // The request carries a name but no process, so the number checked below can only have been
    // found by the server.
    const auto held = Call(*peer, served::verb::kSession, {"cal|ib"});
    ASSERT_EQ(held.kind, Kind::Ok);
    EXPECT_EQ(held.values, std::vector<std::string>{"held"});

    const auto busy = ToolClaim();
    EXPECT_EQ(busy.status, hid::SessionStatus::Busy);
    EXPECT_EQ(busy.holder, (hid::SessionHolder{"cal_ib", ownProcess}));

    ASSERT_EQ(Call(*peer, served::verb::kRelease, {}).kind, Kind::Ok);
    EXPECT_EQ(ToolClaim().status, hid::SessionStatus::Held);
    // The tool said its process was 1; the peer hears the kernel's word.
    const auto refused = Call(*peer, served::verb::kSession, {"calibration"});
    // A session held by someone else is still an Ok answer, with "busy" among its values. Refused
    // is kept for requests the server does not accept at all.
    ASSERT_EQ(refused.kind, Kind::Ok);
    EXPECT_EQ(refused.values,
              (std::vector<std::string>{"busy", "regwright", std::to_string(ownProcess)}));
}

// A holder that let go while answers to it could still come says so, and the next holder
// is told, once.
TEST_F(ServedSessionTest, TheNextHolderLearnsThatAnswersMayStillCome) {
    auto peer = RawPeer();
    ASSERT_EQ(Call(*peer, served::verb::kSession, {"inclino"}).kind, Kind::Ok);
    ASSERT_EQ(Call(*peer, served::verb::kRelease, {"due"}).kind, Kind::Ok);
    const auto first = ToolClaim();
    EXPECT_EQ(first.status, hid::SessionStatus::Held);
    EXPECT_EQ(first.left, hid::AnswersDue::MayStillCome);
    // The tool gives up with nothing due, so the peer's next claim must read plain "held". An
    // extra "due" there would mean the earlier notice had been passed on twice.
    tool.SpecialMode()->ReleaseSession(hid::AnswersDue::None);
    EXPECT_EQ(Call(*peer, served::verb::kSession, {"inclino"}).values,
              std::vector<std::string>{"held"});
    // "soon" is not a word RELEASE knows, and it is refused rather than taken as nothing due.
    EXPECT_EQ(Call(*peer, served::verb::kRelease, {"soon"}).kind, Kind::Refused);
}

TEST_F(ServedSessionTest, ASessionEndsWithItsConnection) {
    auto peer = RawPeer();
    ASSERT_EQ(Call(*peer, served::verb::kSession, {"calibration"}).values,
              std::vector<std::string>{"held"});
    // Shows that the session really was taken; without this, the Held after the hang-up would
    // prove nothing.
    ASSERT_EQ(ToolClaim().status, hid::SessionStatus::Busy);
    peer.reset();  // hangs up without a RELEASE, as a crashed tool does
    EXPECT_EQ(ToolClaimWithin(kHangBound).status, hid::SessionStatus::Held);
}

TEST_F(ServedSessionTest, ASessionEndsWhenTheModuleIsPulled) {
    auto peer = RawPeer();
    ASSERT_EQ(Call(*peer, served::verb::kSession, {"calibration"}).values,
              std::vector<std::string>{"held"});
    ASSERT_EQ(RunTool({"unplug", kSerial}).exitCode, 0);
    ASSERT_EQ(RunTool({"plug", kSerial}).exitCode, 0);
    // The tool's handles belong to the module as it was before the unplug, so it must open the
    // module again to claim.
    tool.Drop();
    ASSERT_TRUE(OpenModuleBySerial(served, u"TX000001", tool));
    // The peer is still connected and never released, so only the unplugging can have ended its
    // session.
    EXPECT_EQ(ToolClaim().status, hid::SessionStatus::Held);
    EXPECT_EQ(Call(*peer, served::verb::kSession, {"calibration"}).kind, Kind::Refused)
        << "the pulled module's handle holds nothing any more";
}

TEST_F(ServedSessionTest, MalformedOrMisplacedRequestsAreRefused) {
    // Connected, but without the OPEN request that RawPeer sends, so there is no module a session
    // could apply to.
    auto bare = served::ServedConnection::Open(served::SocketPath());
    ASSERT_TRUE(bare);
    EXPECT_EQ(Call(*bare, served::verb::kSession, {"calibration"}).kind, Kind::Refused)
        << "no interface open";
    // Giving up a session that was never held is no error, so a client may release without
    // tracking whether it holds one.
    EXPECT_EQ(Call(*bare, served::verb::kRelease, {}).kind, Kind::Ok) << "nothing to give up";
    auto peer = RawPeer();
    // SESSION takes exactly one argument, the program's name.
    EXPECT_EQ(Call(*peer, served::verb::kSession, {}).kind, Kind::Refused);
    EXPECT_EQ(Call(*peer, served::verb::kSession, {"a", "b"}).kind, Kind::Refused);
    EXPECT_EQ(Call(*peer, served::verb::kRelease, {"calibration"}).kind, Kind::Refused);
    // The peer's connection is still open here, so a session taken by mistake would show up as
    // Busy.
    EXPECT_EQ(ToolClaim().status, hid::SessionStatus::Held) << "none of them took the session";
}

}  // namespace
}  // namespace tiltrix::sim
