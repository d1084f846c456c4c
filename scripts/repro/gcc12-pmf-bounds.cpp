// gcc 12.2 (Debian 12) with -fsanitize=bounds (part of -fsanitize=undefined) miscompiles a
// call through a pointer to member function read from an indexed array: the index is used
// before it is evaluated. At -O0 the bounds check reports a garbage index; at -O2 with
// -fsanitize=address,undefined it warns "may be used uninitialized" and, in larger functions,
// calls a wrong entry (SEGV) or reads past the table (global-buffer-overflow).
//
//   g++ -O0 -fsanitize=bounds -fno-sanitize-recover=undefined gcc12-pmf-bounds.cpp && ./a.out
//   -> runtime error: index <garbage> out of bounds for type '<unknown> [4]'
//   g++ -O2 -Wall -fsanitize=address,undefined -c gcc12-pmf-bounds.cpp
//   -> warning: '<anonymous>' may be used uninitialized (a global table of structs holding
//      member pointers, `(obj->*table[i].get)()`, gives the same for its index 'i.N')
//
// Work-around used in our code: copy the member pointer out of the table into a local, then
// call through the local (`const auto set = table[i]; (obj->*set)(v);`). Built with -DWORKAROUND
// this file runs clean.
#include <cstdio>

struct Base {
    virtual ~Base() = default;
};

struct Axes : Base {
    void setX(const double& v) { x = v; }
    void setY(const double& v) { y = v; }
    void setZ(const double& v) { z = v; }
    void setW(const double& v) { w = v; }
    void fill();
    double x = 0, y = 0, z = 0, w = 0;
};

void Axes::fill()
{
    void (Axes::*setters[])(const double&) = {&Axes::setX, &Axes::setY, &Axes::setZ, &Axes::setW};
    for (int axis = 1; axis <= 4; ++axis) {
#ifdef WORKAROUND
        const auto set = setters[axis - 1];
        (this->*set)(axis * 1.5);
#else
        (this->*setters[axis - 1])(axis * 1.5);
#endif
    }
}

int main()
{
    Axes axes;
    axes.fill();
    std::printf("%g %g %g %g\n", axes.x, axes.y, axes.z, axes.w);
    return axes.x == 1.5 && axes.w == 6 ? 0 : 1;
}
