#include "platform/securerandom.h"

#include <cerrno>
#include <sys/random.h>
#include <sys/types.h>

namespace SecureRandom {

bool fill(void *buffer, std::size_t length)
{
    unsigned char *out = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    while (done < length) {
        // Flags 0: the urandom pool, blocking only until it has been seeded.
        const ssize_t got = ::getrandom(out + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace SecureRandom
