#include "DeflateJoin.h"

#include <cstring>

#include "archive/ArchiveError.h"

namespace archive {

namespace {

// Where a block ends is known only by reading it: the stream is walked symbol by symbol (the
// symbols are skipped, nothing is inflated).

[[noreturn]] void damaged()
{
    throw ArchiveError("a compressed piece does not parse as deflate data");
}

class BitReader {
public:
    BitReader(const unsigned char* data, uint64_t size) : data_(data), size_(size) {}

    // Afterwards at least 56 bits are buffered, or every remaining byte is.
    void refill()
    {
        if (pos_ + 8 <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + pos_, 8);
            buffer_ |= word << bits_;
            pos_ += static_cast<uint64_t>((63 - bits_) >> 3);
            bits_ |= 56;
        } else {
            while (bits_ <= 56 && pos_ < size_)
                buffer_ |= uint64_t(data_[pos_++]) << bits_, bits_ += 8;
        }
    }
    uint64_t peek() const { return buffer_; }
    void drop(int n)
    {
        if (n > bits_)
            damaged();
        buffer_ >>= n;
        bits_ -= n;
    }
    unsigned take(int n)
    {
        if (bits_ < n)
            refill();
        const unsigned v = static_cast<unsigned>(buffer_ & ((uint64_t(1) << n) - 1));
        drop(n);
        return v;
    }
    uint64_t bitPosition() const { return pos_ * 8 - static_cast<uint64_t>(bits_); }
    // To the next byte boundary, then `bytes` bytes on; returns the byte position it skipped from.
    uint64_t skipAligned(uint64_t bytes)
    {
        const uint64_t at = (bitPosition() + 7) / 8;
        if (at > size_ || bytes > size_ - at)
            damaged();
        pos_ = at + bytes;
        buffer_ = 0;
        bits_ = 0;
        return at;
    }
    const unsigned char* data() const { return data_; }

private:
    const unsigned char* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
    uint64_t buffer_ = 0;
    int bits_ = 0;
};

// A canonical Huffman code as a table indexed by the next `bits` input bits: symbol << 4 | length,
// 0 where no code starts (possible in an incomplete code).
struct Decoder {
    static constexpr int kMaxBits = 15;
    uint16_t table[1 << kMaxBits];
    int bits = 0;

    void build(const uint8_t* lengths, int count)
    {
        int perLength[kMaxBits + 1] = {};
        for (int s = 0; s < count; ++s)
            ++perLength[lengths[s]];
        perLength[0] = 0;
        bits = 0;
        for (int l = 1; l <= kMaxBits; ++l)
            if (perLength[l])
                bits = l;
        if (bits == 0)
            bits = 1;  // a code of no symbols: every lookup finds nothing
        std::memset(table, 0, sizeof(uint16_t) << bits);
        unsigned next[kMaxBits + 2] = {};
        unsigned code = 0;
        for (int l = 1; l <= kMaxBits; ++l) {
            code = (code + static_cast<unsigned>(perLength[l - 1])) << 1;
            next[l] = code;
        }
        for (int s = 0; s < count; ++s) {
            const int l = lengths[s];
            if (!l)
                continue;
            const unsigned c = next[l]++;
            if (c >= (1u << l))
                damaged();  // oversubscribed
            unsigned reversed = 0;
            for (int i = 0; i < l; ++i)
                reversed |= ((c >> i) & 1u) << (l - 1 - i);
            for (unsigned r = reversed; r < (1u << bits); r += 1u << l)
                table[r] = static_cast<uint16_t>(s << 4 | l);
        }
    }

    // The next symbol; the reader must hold at least `bits` bits.
    unsigned decode(BitReader& in) const
    {
        const uint16_t e = table[in.peek() & ((uint64_t(1) << bits) - 1)];
        if (!(e & 15))
            damaged();
        in.drop(e & 15);
        return e >> 4;
    }
};

constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

} // namespace

struct DeflateJoin::Codes {
    Decoder literals;
    Decoder distances;
};

namespace {

using Codes = DeflateJoin::Codes;

void fixedCodes(Codes& codes)
{
    uint8_t lengths[288 + 32];
    for (int s = 0; s < 288; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (int s = 0; s < 32; ++s)
        lengths[288 + s] = 5;
    codes.literals.build(lengths, 288);
    codes.distances.build(lengths + 288, 32);
}

void dynamicCodes(BitReader& in, Codes& codes)
{
    in.refill();
    const int literalCount = static_cast<int>(in.take(5)) + 257;
    const int distanceCount = static_cast<int>(in.take(5)) + 1;
    const int lengthCodeCount = static_cast<int>(in.take(4)) + 4;
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t lengthCodeLengths[19] = {};
    for (int i = 0; i < lengthCodeCount; ++i)
        lengthCodeLengths[kOrder[i]] = static_cast<uint8_t>(in.take(3));
    Decoder& lengthCode = codes.distances;  // free until the distances are built
    lengthCode.build(lengthCodeLengths, 19);

    uint8_t lengths[286 + 32] = {};
    const int total = literalCount + distanceCount;
    if (literalCount > 286 || distanceCount > 32)
        damaged();
    for (int i = 0; i < total;) {
        in.refill();
        const unsigned symbol = lengthCode.decode(in);
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0)
                damaged();
            value = lengths[i - 1];
            repeat = 3 + in.take(2);
        } else if (symbol == 17) {
            repeat = 3 + in.take(3);
        } else {
            repeat = 11 + in.take(7);
        }
        if (repeat > static_cast<unsigned>(total - i))
            damaged();
        std::memset(lengths + i, value, repeat);
        i += static_cast<int>(repeat);
    }
    if (lengths[256] == 0)
        damaged();
    codes.literals.build(lengths, literalCount);
    codes.distances.build(lengths + literalCount, distanceCount);
}

void skipSymbols(BitReader& in, const Codes& codes)
{
    for (;;) {
        // Three codes of at most 15 bits fit the 56 bits a refill guarantees: most symbols of
        // poorly compressible data are literals, taken three at a time.
        in.refill();
        unsigned symbol = codes.literals.decode(in);
        if (symbol < 256) {
            symbol = codes.literals.decode(in);
            if (symbol < 256) {
                symbol = codes.literals.decode(in);
                if (symbol < 256)
                    continue;
            }
        }
        if (symbol == 256)
            return;
        if (symbol > 285)
            damaged();
        // A length's extra bits, a distance code and its extra bits: at most 5 + 15 + 13.
        in.refill();
        in.drop(kLengthExtra[symbol - 257]);
        const unsigned distance = codes.distances.decode(in);
        if (distance >= 30)
            damaged();
        in.drop(distance < 4 ? 0 : static_cast<int>(distance / 2 - 1));
    }
}

} // namespace

DeflateJoin::DeflateJoin() : codes_(std::make_unique<Codes>()) {}

DeflateJoin::~DeflateJoin() = default;

uint64_t DeflateJoin::makeJoinable(unsigned char* stream, uint64_t size)
{
    BitReader in(stream, size);
    Codes& codes = *codes_;
    uint64_t header;
    for (bool final = false; !final;) {
        in.refill();
        header = in.bitPosition();
        final = in.take(1) != 0;
        switch (in.take(2)) {
        case 0: {
            const uint64_t at = in.skipAligned(4);
            const unsigned length = stream[at] | unsigned(stream[at + 1]) << 8;
            const unsigned check = stream[at + 2] | unsigned(stream[at + 3]) << 8;
            if ((length ^ 0xFFFFu) != check)
                damaged();
            in.skipAligned(length);
            break;
        }
        case 1:
            fixedCodes(codes);
            skipSymbols(in, codes);
            break;
        case 2:
            dynamicCodes(in, codes);
            skipSymbols(in, codes);
            break;
        default:
            damaged();
        }
    }
    const uint64_t end = in.bitPosition();
    if (end > size * 8)
        damaged();
    stream[header / 8] &= static_cast<unsigned char>(~(1u << (header % 8)));
    // An empty stored block: three zero bits from the end, then LEN 0 and NLEN 0xFFFF on the next
    // byte boundary.
    if (end % 8)
        stream[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
    uint64_t at = (end + 3 + 7) / 8;
    for (uint64_t b = (end + 7) / 8; b < at; ++b)
        stream[b] = 0;
    stream[at++] = 0x00;
    stream[at++] = 0x00;
    stream[at++] = 0xFF;
    stream[at++] = 0xFF;
    return at;
}

} // namespace archive
