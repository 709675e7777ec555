/*
 * Checks the network's wire format without sockets: encoding, scrambling, building and reading
 * messages, and the decisions on logins and client lists. A message usually goes from BuildMessage
 * through MessageReader to VerifyUser or VerifyUserCrc, with generators seeded alike playing the
 * two ends of a connection. Both ends must draw their sequence values in step, so several tests
 * keep a twin generator to see whether one was used up. Reference helpers such as RefScramble
 * supply expected bytes, so that an error made alike in building and reading still shows.
 */
#include "NetTestSupport.h"

#include <algorithm>
#include <memory>

namespace
{

using namespace kelvaron::net;
using kelvaron_test::RawPeer;
using kelvaron_test::RefScramble;

class DataNetCodec : public ::testing::Test
{
protected:
    // The keys are static state shared by the tests. Null puts the defaults back, before and
    // after, so a test that changed them and then failed cannot disturb the next one.
    void SetUp() override { Kelvaron_INetwork::SetScrambleKeys(0); }
    void TearDown() override { Kelvaron_INetwork::SetScrambleKeys(0); }
};

TEST_F(DataNetCodec, HeaderFieldsAreLittleEndianAtTheirOffsets)
{
    Header h;
    h.type = 64;
    h.cmd = 72;
    // The bytes within each wider field differ, so a swapped order shows: 0xBEEF has to come out
    // as EF, BE at offsets 2 and 3.
    h.aux = 0xBEEF;
    h.size = 0x00030201;
    h.check = 0xA1B2C3D4;
    std::uint8_t b[12];
    EncodeHeader(h, b);
    const std::uint8_t expected[12] = {64, 72, 0xEF, 0xBE, 0x01, 0x02, 0x03, 0x00, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(0, std::memcmp(expected, b, 12));
    Header back = DecodeHeader(b);
    EXPECT_EQ(h.aux, back.aux);
    EXPECT_EQ(h.size, back.size);
    EXPECT_EQ(h.check, back.check);
}

TEST_F(DataNetCodec, ScramblesWholeWordsThenTrailingBytesAndUndoesItself)
{
    NET_ScrambleKeys keys = {0x11223344u, 0x5A};
    // Thirteen bytes make three whole words and one tail byte, so both parts of the key are used.
    std::vector<std::uint8_t> m(13);
    for (std::size_t i = 0; i < m.size(); i++)
        m[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> s = m;
    Scramble(s.data(), s.size(), keys);
    // Words XOR 0x11223344 little-endian: 44 33 22 11 per word; the 13th byte XOR 0x5A.
    const std::uint8_t word[4] = {0x44, 0x33, 0x22, 0x11};
    for (std::size_t i = 0; i < 12; i++)
        EXPECT_EQ(m[i] ^ word[i % 4], s[i]) << i;
    EXPECT_EQ(m[12] ^ 0x5A, s[12]);
    // XOR with the same keys a second time restores the input, so one routine serves both
    // directions.
    Scramble(s.data(), s.size(), keys);
    EXPECT_EQ(m, s);
}

TEST_F(DataNetCodec, ScrambleConstantsAreSettingsWithDefaults)
{
    NET_ScrambleKeys def, now;
    Kelvaron_INetwork::GetDefaultScrambleKeys(&def);
    // Inverting every bit gives keys that differ from the defaults whatever those are.
    NET_ScrambleKeys other = {def.word ^ 0xFFFFFFFFu, static_cast<unsigned char>(def.tail ^ 0xFF)};
    ASSERT_EQ(1, Kelvaron_INetwork::SetScrambleKeys(&other));
    Kelvaron_INetwork::GetScrambleKeys(&now);
    EXPECT_EQ(other.word, now.word);
    std::vector<std::uint8_t> out;
    Header h = MakeHeader(kTypeSystem, kPing);
    // A system message without payload takes no sequence value, so both the payload and the
    // generator may be null.
    ASSERT_TRUE(BuildMessage(&out, h, 0, 0, CurrentKeys()));
    // The type is the lowest byte of the first word, so it is XORed with the lowest byte of the
    // key word. This shows that CurrentKeys follows the setting.
    EXPECT_EQ(kTypeSystem ^ (other.word & 0xFF), out[0]);
    ASSERT_EQ(1, Kelvaron_INetwork::SetScrambleKeys(0));
    Kelvaron_INetwork::GetScrambleKeys(&now);
    EXPECT_EQ(def.word, now.word);
    EXPECT_EQ(def.tail, now.tail);
}

// The user message a sender builds, checked with zlib's CRC-32 and the
// standard library's MT19937 seeded the same way.
TEST_F(DataNetCodec, UserMessageCarriesSequenceAndCheck)
{
    // gen feeds the builder while ref predicts it. Three rounds show that each message draws
    // exactly one value, whose low 16 bits travel in the aux field.
    kelvaron::Mt19937 gen;
    gen.Seed(4242);
    std::mt19937 ref(4242);
    // Seven bytes behind the 12 of the header make 19 in all: four whole words and three tail
    // bytes to scramble.
    const std::string payload = "seven b";
    for (int round = 0; round < 3; round++)
    {
        Header h = MakeHeader(kTypeUser, kRelay, 0, static_cast<std::uint32_t>(payload.size()));
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(BuildMessage(&out, h, payload.data(), &gen, CurrentKeys()));
        ASSERT_EQ(12 + payload.size(), out.size());
        // Scrambling is its own inverse, so this turns the message back into plain bytes and the
        // fields can be read directly.
        RefScramble(out);
        EXPECT_EQ(64, out[0]);
        EXPECT_EQ(72, out[1]);
        EXPECT_EQ(ref() & 0xFFFF, static_cast<unsigned>(out[2] | (out[3] << 8)));
        EXPECT_EQ(RawPeer::RefCheck(out), kelvaron_test::Le32(&out[8]));
        EXPECT_EQ(payload, std::string(out.begin() + 12, out.end()));
    }
}

TEST_F(DataNetCodec, SystemMessageHasNoCheckAndLeavesGeneratorAlone)
{
    // Twins with one seed: had building the message drawn a value from gen, the next values would
    // differ.
    kelvaron::Mt19937 gen, untouched;
    gen.Seed(1);
    untouched.Seed(1);
    // The size of 4 takes in the NUL that ends the name.
    Header h = MakeHeader(kTypeSystem, kLoggedIn, 0, 4);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(BuildMessage(&out, h, "bob", &gen, CurrentKeys()));
    RefScramble(out);
    EXPECT_EQ(0u, kelvaron_test::Le32(&out[8]));
    EXPECT_EQ(untouched.Next(), gen.Next());
}

TEST_F(DataNetCodec, SenderRefusesOneBytePastTheLimitWithoutAdvancingSequence)
{
    std::vector<char> big(kMaxPayload + 1, 'x');
    // twin stays untouched during the refusals. A value drawn for a message that is never sent
    // would put the sender one step ahead of the receiver, and the next good message would fail
    // with kErrSequence.
    kelvaron::Mt19937 gen, twin;
    gen.Seed(9);
    twin.Seed(9);
    Header h = MakeHeader(kTypeUser, kRelay, 0, kMaxPayload + 1);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(BuildMessage(&out, h, big.data(), &gen, CurrentKeys()));
    h.size = 0;
    EXPECT_FALSE(BuildMessage(&out, h, big.data(), &gen, CurrentKeys())) << "user message without payload";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(twin.Next(), gen.Next()) << "a refused message used a sequence value";
    h.size = kMaxPayload;
    // The limit itself is allowed; header and payload together then make exactly kMaxMessage.
    ASSERT_TRUE(BuildMessage(&out, h, big.data(), &gen, CurrentKeys()));
    EXPECT_EQ(static_cast<std::size_t>(kMaxMessage), out.size());
}

TEST_F(DataNetCodec, ReceiverFindsAlteredAndReplayedMessages)
{
    kelvaron::Mt19937 send, recv;
    send.Seed(77);
    recv.Seed(77);
    Header h = MakeHeader(kTypeUser, kRelay, 0, 5);
    std::vector<std::uint8_t> first;
    ASSERT_TRUE(BuildMessage(&first, h, "hello", &send, CurrentKeys()));
    // The payload is copied out because the reader and its buffer end with the call. The lambda
    // returns nothing, as ASSERT_EQ requires.
    auto decode = [](std::vector<std::uint8_t> bytes, Header* out, std::vector<std::uint8_t>* payload) {
        MessageReader r;
        ASSERT_EQ(MessageReader::kComplete, r.Feed(bytes.data(), bytes.size(), CurrentKeys()));
        *out = r.header();
        payload->assign(r.payload(), r.payload() + r.header().size);
    };
    Header got;
    std::vector<std::uint8_t> payload;
    decode(first, &got, &payload);
    // Copied before the first verification, so that it still expects this message's sequence
    // value. The altered payload then fails on the check and not on the sequence.
    kelvaron::Mt19937 recvCopy = recv;
    EXPECT_EQ(0, VerifyUser(got, payload.data(), &recv));
    // The first call used up the matching value, so the same message now meets the next one.
    EXPECT_EQ(kErrSequence, VerifyUser(got, payload.data(), &recv)) << "replayed";
    payload[2] ^= 1;
    EXPECT_EQ(kErrCheck, VerifyUser(got, payload.data(), &recvCopy)) << "one byte altered";
}

TEST_F(DataNetCodec, ReaderReassemblesAnySplit)
{
    kelvaron::Mt19937 gen;
    gen.Seed(3);
    std::string text(1000, 'q');
    Header h = MakeHeader(kTypeUser, kValidate, 0, static_cast<std::uint32_t>(text.size()));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(BuildMessage(&bytes, h, text.data(), &gen, CurrentKeys()));
    bytes.insert(bytes.end(), bytes.begin(), bytes.end());   // two messages back to back
    MessageReader r;
    std::size_t off = 0;
    int complete = 0;
    while (off < bytes.size())
    {
        // 1 + off % 13 varies the piece from 1 to 13 bytes: one at offset 0, two at offset 1, four
        // at offset 3. Capping it at Wanted keeps a piece from running into the message behind.
        std::size_t n = std::min<std::size_t>(r.Wanted(), 1 + off % 13);
        MessageReader::Status st = r.Feed(bytes.data() + off, n, CurrentKeys());
        off += n;
        ASSERT_NE(MessageReader::kBroken, st);
        if (st == MessageReader::kComplete)
        {
            EXPECT_EQ(text, std::string(reinterpret_cast<char*>(r.payload()), r.header().size));
            EXPECT_EQ(PayloadCrc(text.data(), r.header().size), r.payloadCrc()) << "summed across the pieces";
            complete++;
            // The payload is looked at before this call, which readies the reader for the next
            // message.
            r.Reset();
        }
    }
    EXPECT_EQ(2, complete);
}

TEST_F(DataNetCodec, ScramblingInPiecesMatchesScramblingWhole)
{
    // The totals lie on and around multiples of four, so tails of zero to three bytes occur, as do
    // messages that are all tail. With a total of 0 nothing is scrambled.
    for (std::size_t total : {0, 1, 3, 4, 5, 8, 11, 1003})
        for (std::size_t piece = 1; piece <= 9; piece++)
        {
            std::vector<std::uint8_t> m(total), whole;
            for (std::size_t i = 0; i < total; i++)
                m[i] = static_cast<std::uint8_t>(i * 31 + 5);
            whole = m;
            RefScramble(whole);
            for (std::size_t off = 0; off < total; off += piece)
                ScrambleAt(m.data() + off, std::min(piece, total - off), off, total, CurrentKeys());
            EXPECT_EQ(whole, m) << "total " << total << ", pieces of " << piece;
        }
}

// A relay keeps the payload as it came off the wire and writes only a new
// header: the bytes it sends equal a message built afresh from the plain
// payload, and the receiver finds the check and sequence right.
TEST_F(DataNetCodec, RelayedPayloadGoesOutAsItCameIn)
{
    // Every tail length, and a payload past the reader's first allocation.
    for (std::size_t length : {1, 2, 3, 4, 1001, 70001})
    {
        SCOPED_TRACE(length);
        // Two links, each with its own sequence: sender and relayIn share seed 9 on the way in;
        // relayOut, fresh and receiver share seed 21 on the way out.
        kelvaron::Mt19937 sender, relayIn, relayOut, fresh, receiver;
        sender.Seed(9);
        relayIn.Seed(9);
        relayOut.Seed(21);
        fresh.Seed(21);
        receiver.Seed(21);
        std::string text(length, 0);
        for (std::size_t i = 0; i < text.size(); i++)
            text[i] = static_cast<char>(i * 13);
        const std::uint32_t size = static_cast<std::uint32_t>(text.size());
        std::vector<std::uint8_t> wire;
        ASSERT_TRUE(BuildMessage(&wire, MakeHeader(kTypeUser, kRelay, 0, size), text.data(), &sender, CurrentKeys()));

        MessageReader relay;
        // The payload stays scrambled, yet payloadCrc is still that of the plain bytes, which both
        // VerifyUserCrc and the new header depend on.
        relay.KeepScrambled(true);
        MessageReader::Status st = MessageReader::kNeedMore;
        // The second piece starts at byte 7 and runs past the 12-byte header, so a single Feed has
        // to finish the header and start the payload.
        for (std::size_t off = 0; off < wire.size() && st == MessageReader::kNeedMore; off += 7)
            st = relay.Feed(wire.data() + off, std::min<std::size_t>(7, wire.size() - off), CurrentKeys());
        ASSERT_EQ(MessageReader::kComplete, st);
        ASSERT_TRUE(relay.scrambled());
        EXPECT_TRUE(std::equal(wire.begin() + 12, wire.end(), relay.payload())) << "kept as on the wire";
        EXPECT_EQ(0, VerifyUserCrc(relay.header(), relay.payloadCrc(), &relayIn));

        std::vector<std::uint8_t> forwarded(12), expected;
        ASSERT_TRUE(BuildUserHeader(forwarded.data(), MakeHeader(kTypeUser, kFromOther, 0, size), relay.payloadCrc(),
                                    &relayOut, CurrentKeys()));
        // The scrambled bytes fit behind the new header as they are: they stand at the same offset
        // in a message of the same length, under the same keys. A different key or length would
        // call for scrambling afresh.
        forwarded.insert(forwarded.end(), relay.payload(), relay.payload() + size);
        ASSERT_TRUE(
            BuildMessage(&expected, MakeHeader(kTypeUser, kFromOther, 0, size), text.data(), &fresh, CurrentKeys()));
        EXPECT_EQ(expected, forwarded);

        MessageReader out;
        ASSERT_EQ(MessageReader::kComplete, out.Feed(forwarded.data(), forwarded.size(), CurrentKeys()));
        EXPECT_EQ(0, VerifyUserCrc(out.header(), out.payloadCrc(), &receiver));
        EXPECT_EQ(text, std::string(reinterpret_cast<char*>(out.payload()), size));
        // Only now is the kept payload made plain, after it has been copied into the forwarded
        // message.
        relay.Unscramble(CurrentKeys());
        EXPECT_EQ(text, std::string(reinterpret_cast<char*>(relay.payload()), size));
    }
}

// A payload shared with pending sends stays intact while the reader takes
// the next message; a released one belongs to the caller, NUL-terminated.
TEST_F(DataNetCodec, SharedAndReleasedPayloadsOutliveTheReader)
{
    kelvaron::Mt19937 gen;
    gen.Seed(5);
    std::vector<std::uint8_t> first, second;
    ASSERT_TRUE(BuildMessage(&first, MakeHeader(kTypeUser, kRelay, 0, 6), "first!", &gen, CurrentKeys()));
    ASSERT_TRUE(BuildMessage(&second, MakeHeader(kTypeUser, kRelay, 0, 6), "second", &gen, CurrentKeys()));
    MessageReader r;
    ASSERT_EQ(MessageReader::kComplete, r.Feed(first.data(), first.size(), CurrentKeys()));
    // The shared pointer keeps this buffer alive, so after Reset the reader has to fill another
    // one instead of writing over it.
    std::shared_ptr<const PayloadBuffer> held = r.Share();
    r.Reset();
    ASSERT_EQ(MessageReader::kComplete, r.Feed(second.data(), second.size(), CurrentKeys()));
    EXPECT_EQ("first!", std::string(held->bytes.get(), 6));
    EXPECT_EQ("second", std::string(reinterpret_cast<char*>(r.payload()), 6));

    // The caller owns the released array, and unique_ptr<char[]> frees it with delete[].
    std::unique_ptr<char[]> mine(r.Release());
    ASSERT_TRUE(mine);
    EXPECT_STREQ("second", mine.get());
    r.Reset();
    ASSERT_EQ(MessageReader::kComplete, r.Feed(first.data(), first.size(), CurrentKeys()));
    EXPECT_EQ("first!", std::string(reinterpret_cast<char*>(r.payload()), 6));
    EXPECT_STREQ("second", mine.get()) << "the reader took a new buffer";
}

// An announced payload size against a reader's limit; broken says whether the header alone must
// end the reading.
struct SizeCase
{
    const char* name;
    std::uint32_t size;
    std::uint32_t limit;
    bool broken;
};

// The limit counts the payload without the 12 header bytes. In 32 bits 0xFFFFFFF8 + 12 wraps to 4,
// so the size has to be compared by itself: a comparison of the sum would let it pass.
const SizeCase kSizeCases[] = {
    {"largest_payload", 0x400000 - 12, 0x400000 - 12, false},
    {"one_past_the_limit", 0x400000 - 11, 0x400000 - 12, true},
    {"wraps_when_twelve_added", 0xFFFFFFF8u, 0x400000 - 12, true},
    {"largest_u32", 0xFFFFFFFFu, 0x400000 - 12, true},
    {"name_sized", 16, 16, false},
    {"longer_than_a_name", 17, 16, true},
};

class DataNetReaderSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(DataNetReaderSize, RefusesAnnouncedSizesAboveTheLimitBeforeAllocating)
{
    const SizeCase& c = GetParam();
    std::vector<std::uint8_t> head = RawPeer::Plain(32, 46, 0, "");
    // Writes the size field at offset 4 while the header is still plain. No payload follows, so
    // the reader must decide from these twelve bytes.
    kelvaron_test::Put32(&head[4], c.size);
    RefScramble(head);
    MessageReader r;
    r.SetLimit(c.limit);
    MessageReader::Status st = r.Feed(head.data(), head.size(), CurrentKeys());
    EXPECT_EQ(c.broken ? MessageReader::kBroken : MessageReader::kNeedMore, st);
    EXPECT_EQ(c.broken ? kErrSizeLimit : 0, r.error());
    if (c.broken)
    {
        EXPECT_EQ(0u, r.capacity());
    }
    else
    {
        // An accepted header leaves the reader asking for exactly the announced payload.
        EXPECT_EQ(c.size, r.Wanted());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataNetReaderSize, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

// aux is the password as sent, for which the header has only 16 bits; password is the server's
// own, and verdict is what CheckLogin must return.
struct LoginCase
{
    const char* name;
    int type, cmd;
    unsigned aux;
    std::string payload;   // "#" stands for an announced size too large to read
    bool closed;
    unsigned password;
    int verdict;
};

// Verdict 0 stands for a message that is no login, 5 for closed logins, 4 for a wrong password and
// 1 for a bad name. Only the password's low 16 bits count: 0x10005 accepts 0x0005 and refuses
// 0x0006. A name needs one to fifteen characters and a single NUL, as its last byte. The explicit
// string lengths keep the embedded NULs.
const LoginCase kLoginCases[] = {
    {"accepted", 32, 38, 7, std::string("alice\0", 6), false, 7, kLoginOk},
    {"fifteen_characters", 32, 38, 7, std::string("abcdefghijklmno\0", 16), false, 7, kLoginOk},
    {"not_a_login", 32, 46, 7, "", false, 7, 0},
    {"user_message_first", 64, 38, 7, std::string("alice\0", 6), false, 7, 0},
    {"logins_closed", 32, 38, 7, std::string("alice\0", 6), true, 7, 5},
    {"closed_before_password", 32, 38, 8, std::string("alice\0", 6), true, 7, 5},
    {"wrong_password", 32, 38, 8, std::string("alice\0", 6), false, 7, 4},
    {"large_password_low_bits_match", 32, 38, 0x0005, std::string("alice\0", 6), false, 0x10005, kLoginOk},
    {"large_password_low_bits_differ", 32, 38, 0x0006, std::string("alice\0", 6), false, 0x10005, 4},
    {"empty_name", 32, 38, 7, std::string("\0", 1), false, 7, 1},
    {"no_payload", 32, 38, 7, "", false, 7, 1},
    {"no_terminator", 32, 38, 7, "alice", false, 7, 1},
    {"bytes_after_terminator", 32, 38, 7, std::string("al\0ce\0", 6), false, 7, 1},
    {"sixteen_characters_no_room", 32, 38, 7, "abcdefghijklmnop", false, 7, 1},
    {"oversized_announced", 32, 38, 7, "#", false, 7, 1},
    {"control_character", 32, 38, 7, std::string("a\nb\0", 4), false, 7, 1},
};

class DataNetLogin : public ::testing::TestWithParam<LoginCase>
{
};

TEST_P(DataNetLogin, ChecksReasonsInOrder)
{
    const LoginCase& c = GetParam();
    Header h;
    h.type = static_cast<std::uint8_t>(c.type);
    h.cmd = static_cast<std::uint8_t>(c.cmd);
    h.aux = static_cast<std::uint16_t>(c.aux);
    // This case passes a null payload along with a size of 100, so CheckLogin has to refuse it
    // without reading the name.
    bool oversized = c.payload == "#";
    h.size = oversized ? 100 : static_cast<std::uint32_t>(c.payload.size());
    const std::uint8_t* p = oversized ? nullptr : reinterpret_cast<const std::uint8_t*>(c.payload.data());
    char name[kNameSize];
    EXPECT_EQ(c.verdict, CheckLogin(h, p, c.closed, c.password, name));
    // The name buffer starts uninitialised and is compared only after an accepted login.
    if (c.verdict == kLoginOk)
    {
        EXPECT_EQ(std::string(c.payload.c_str()), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataNetLogin, ::testing::ValuesIn(kLoginCases),
                         [](const ::testing::TestParamInfo<LoginCase>& i) { return std::string(i.param.name); });

TEST_F(DataNetCodec, ClientListKeepsWholeRecordsUpToEight)
{
    // A record is 28 bytes: 16 for the name, then address, ping and average ping at 16, 20 and 24.
    // Nine records and five loose bytes go past the limit of eight and also leave a partial
    // record.
    std::vector<std::uint8_t> bytes(9 * kClientInfoSize + 5, 'A');   // unterminated names
    for (int i = 0; i < 9; i++)
    {
        kelvaron_test::Put32(&bytes[i * 28 + 16], 0x7F000001u + static_cast<unsigned>(i));
        kelvaron_test::Put32(&bytes[i * 28 + 20], static_cast<std::uint32_t>(-3));
        kelvaron_test::Put32(&bytes[i * 28 + 24], 40);
    }
    sClientInfo out[kListEntries + 1];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(8, DecodeClientList(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out));
    // The names fill all 16 bytes without a NUL, so the decoder keeps 15 characters and ends the
    // string itself.
    EXPECT_EQ(std::string(15, 'A'), out[7].name);
    EXPECT_EQ(0x7F000008u, out[7].ip);
    EXPECT_EQ(-3, out[0].ping);
    EXPECT_EQ(40, out[0].pingAverage);
    EXPECT_EQ(0x55, static_cast<unsigned char>(out[8].name[0])) << "ninth entry written";
    // 28 + 27 bytes hold one whole record and a second that is one byte short.
    EXPECT_EQ(1, DecodeClientList(bytes.data(), kClientInfoSize + 27, out)) << "partial record ignored";

    sClientInfo one = {"bob", 0x0A000002u, 12, 9};
    std::uint8_t rec[kClientInfoSize];
    EncodeClientInfo(one, rec);
    // The short name is padded with zeros to 16 bytes, and the address 0x0A000002 follows lowest
    // byte first as 2, 0, 0, 10.
    const std::uint8_t head[20] = {'b', 'o', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 10};
    EXPECT_EQ(0, std::memcmp(head, rec, 20));
}

} // namespace
