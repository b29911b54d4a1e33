// What a reader that builds the successor index straight from its input
// (without pybind11's n x n copy) reports. Refusals of the shape or of the
// weights' type are thrown instead, with their own messages.
#pragma once

namespace quenlith_module {

enum class ReadOutcome {
    kNotTaken,  // not this reader's kind of input: the next reader, or the standard conversion, decides
    kRefused,   // a cell the standard conversion refuses too (outside the 32-bit range): its TypeError
    kRead,      // the successor index is built
};

}  // namespace quenlith_module
