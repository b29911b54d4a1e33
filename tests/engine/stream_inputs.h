// Inputs for the stream reader that no file on disk gives on demand: one that
// cannot tell its size (a pipe, a device), optionally without end (/dev/zero),
// and one whose size reads as 0 whatever it holds (procfs, sysfs, some FUSE).
#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>

namespace quenlith::test {

// Serves `head`, then `fill` bytes without end; cannot seek. A reader that
// never stops meets the end of input after kEnough bytes, so a fault shows as
// a failed expectation on served() rather than as a hang.
class UnsizedInput : public std::streambuf {
public:
    static constexpr std::size_t kEnough = std::size_t{64} << 20;

    explicit UnsizedInput(std::string head, bool endless = false, char fill = '\0')
        : text(std::move(head)), endless(endless), block(std::size_t{1} << 16, fill) {}

    // Bytes handed to the reader so far.
    std::size_t served() const { return served_bytes - static_cast<std::size_t>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        std::string& next = !head_served ? text : block;
        if (head_served && (!endless || served_bytes >= kEnough)) return traits_type::eof();
        head_served = true;
        if (next.empty()) return underflow();
        setg(next.data(), next.data(), next.data() + next.size());
        served_bytes += next.size();
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text;
    bool endless;
    std::string block;
    bool head_served = false;
    std::size_t served_bytes = 0;
};

// Holds `text` but reports its end at position 0.
class SizeZeroInput : public std::stringbuf {
public:
    explicit SizeZeroInput(const std::string& text) : std::stringbuf(text, std::ios::in) {}

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir way, std::ios::openmode which) override {
        if (way == std::ios::end) return pos_type(0);
        return std::stringbuf::seekoff(offset, way, which);
    }
};

}  // namespace quenlith::test
