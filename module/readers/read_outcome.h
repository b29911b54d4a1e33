// What a reader that builds the successor index straight from its input
// (without pybind11's n x n copy) reports. Refusals of the shape, of the
// weights' type or of a weight outside 32 bits are thrown instead, with their
// own messages.
#pragma once

namespace quenlith_module {

enum class ReadOutcome {
    kNotTaken,  // not this reader's kind of input: the next reader, or the standard conversion, decides
    kRefused,   // values the standard conversion refuses too (of a type no reader knows): its TypeError
    kRead,      // the successor index is built
};

}  // namespace quenlith_module
