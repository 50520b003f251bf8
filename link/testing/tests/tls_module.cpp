// A library with a thread-local variable, loaded by dlopen: its block in each
// thread is allocated when that thread first reaches it.
namespace {
thread_local long counter;
}

extern "C" long *kx_tls_counter_address() { return &counter; }
