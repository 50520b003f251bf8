// The registry of evaluation programs that kx_add_eval_program builds: a list
// of (program class, index) entries, visited by index. No GoogleTest here, so
// benchmarks can use it too.
#pragma once

namespace kxeval::testing {

template <class P, int I>
struct Registered {
    using Program = P;
    static constexpr int index = I;
};

template <class... R>
struct ProgramList {};

// Calls f.template operator()<Program>() for the entry with that index; false
// when there is none.
template <class F, class... R>
bool visitProgram(ProgramList<R...>, int index, F&& f)
{
    bool found = false;
    ((R::index == index ? (f.template operator()<typename R::Program>(), found = true) : false), ...);
    return found;
}

}  // namespace kxeval::testing
