// The audio library's streaming thread sleeps 10 ms between refills, and a
// music stop waits for that thread to wake: a fuzz input that starts and
// stops music paid up to 10 ms per stop, most of its run. This definition
// takes the library's place (a program's own definition wins over a shared
// library's) and caps every sleep at a quarter of a millisecond. Only the
// polling rate changes: the streams still refill before their buffers run dry.
#include <SFML/System/Sleep.hpp>
#include <SFML/System/Time.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace sf {

void sleep(Time duration) {
    const std::chrono::microseconds wanted(std::max<Int64>(0, duration.asMicroseconds()));
    std::this_thread::sleep_for(std::min(wanted, std::chrono::microseconds(250)));
}

}  // namespace sf
