// guard_page.h - buffers that lie right against inaccessible pages, for the tests that
// show an operation touches no octet outside the buffers it was given.
//
// A Guarded buffer is `size` octets inside one mapping laid out as
//   [guard page] [data pages] [guard page]
// with both guard pages PROT_NONE. The octets either end exactly where the after-guard
// begins (Edge::end: an access one octet past them faults) or start exactly where the
// before-guard ends (Edge::start: an access one octet before them faults). Any touch of a
// guard page ends the test program with SIGSEGV, under the address sanitizer too.
#ifndef LIBASN1_TESTS_GUARD_PAGE_H
#define LIBASN1_TESTS_GUARD_PAGE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace guard {

enum class Edge { end, start };

inline size_t page_size() {
    static const size_t n = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return n;
}

class Guarded {
public:
    explicit Guarded(size_t size, Edge edge = Edge::end) : size_(size) {
        const size_t page = page_size();
        data_pages_ = size / page + 1;  // at least one, and room before the octets at Edge::end
        map_len_ = (data_pages_ + 2) * page;
        void *m = mmap(nullptr, map_len_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        map_ = static_cast<uint8_t *>(m);
        if (mprotect(map_, page, PROT_NONE) != 0 || mprotect(map_ + (data_pages_ + 1) * page, page, PROT_NONE) != 0)
            std::abort();
        first_ = map_ + page;                     // first accessible octet
        last_end_ = first_ + data_pages_ * page;  // one past the last accessible octet
        data_ = edge == Edge::end ? last_end_ - size : first_;
    }
    ~Guarded() { munmap(map_, map_len_); }
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;

    uint8_t *data() { return data_; }
    const uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

    // Octets before data() that are accessible (at Edge::end; 0 at Edge::start).
    size_t slack_before() const { return static_cast<size_t>(data_ - first_); }

    // Makes the octets read-only (writes to them fault) or writable again.
    void read_only(bool on) {
        if (mprotect(first_, data_pages_ * page_size(), on ? PROT_READ : PROT_READ | PROT_WRITE) != 0) std::abort();
    }

    void fill(uint8_t v) { std::memset(data_, v, size_); }

private:
    size_t size_;
    size_t data_pages_ = 0;
    size_t map_len_ = 0;
    uint8_t *map_ = nullptr;
    uint8_t *first_ = nullptr;
    uint8_t *last_end_ = nullptr;
    uint8_t *data_ = nullptr;
};

}  // namespace guard

#endif  // LIBASN1_TESTS_GUARD_PAGE_H
