// fnXsect called through dlopen from the program folder, on a table of segment pairs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using XsectFn = double (*)(double, double, double, double, double, double, double, double);

class Xsect : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lib_ = dlopen(VELMS_XSECT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        fn_ = reinterpret_cast<XsectFn>(dlsym(lib_, "fnXsect"));
        ASSERT_NE(fn_, nullptr);
    }
    static void TearDownTestSuite() {
        if (lib_) dlclose(lib_);
    }
    static void* lib_;
    static XsectFn fn_;
};
void* Xsect::lib_ = nullptr;
XsectFn Xsect::fn_ = nullptr;

struct Case {
    const char* what;
    double s[8];
    double expected;
};

}  // namespace

TEST_F(Xsect, SegmentTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"X through the origin", {-1, -1, 1, 1, -1, 1, 1, -1}, 1.0},
        {"crossing off the origin", {0, 0, 4, 2, 1, 3, 3, -1}, 1.0},
        {"shared end point", {0, 0, 1, 1, 1, 1, 2, 0}, 1.0},
        {"end point on the other's interior (T)", {0, 0, 2, 0, 1, 0, 1, 5}, 1.0},
        {"vertical against horizontal", {5, -1, 5, 1, 4, 0, 6, 0}, 1.0},
        {"vertical on x = 0 meeting a horizontal", {0, -1, 0, 1, -1, 0, 1, 0}, 1.0},
        {"vertical on x = 0 touching at its end", {0, 0, 0, 1, -1, 1, 1, 1}, 1.0},
        {"large coordinates crossing", {500000, 100000, 500000, 100010, 499995, 100005, 500005, 100005}, 1.0},
        {"large coordinates, near miss by 0.1", {500000, 100000, 500000, 100010, 500000.1, 100005, 500005, 100005}, 0.0},
        {"lines cross outside segment 1", {0, 0, 1, 1, 3, 0, 3, 5}, 0.0},
        {"lines cross outside both", {0, 0, 1, 0, 5, 1, 5, 2}, 0.0},
        {"parallel", {0, 0, 2, 2, 0, 1, 2, 3}, 0.0},
        {"collinear overlapping", {0, 0, 2, 0, 1, 0, 3, 0}, 0.0},
        {"collinear touching at an end", {0, 0, 1, 0, 1, 0, 2, 0}, 0.0},
        {"identical", {0, 0, 1, 1, 0, 0, 1, 1}, 0.0},
        {"disjoint", {0, 0, 1, 0, 3, 3, 4, 5}, 0.0},
        {"zero-length segment", {1, 1, 1, 1, 0, 0, 2, 2}, 0.0},
        {"closely parallel diagonals", {0, 0, 10, 10, -0.05, 0, 9.95, 10}, 0.0},
        {"not a number", {nan, 0, 1, 1, 0, 1, 1, 0}, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fn_(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7]), c.expected) << c.what;
        // The answer does not depend on the order of the segments or of their end points.
        EXPECT_EQ(fn_(c.s[4], c.s[5], c.s[6], c.s[7], c.s[0], c.s[1], c.s[2], c.s[3]), c.expected) << c.what;
        EXPECT_EQ(fn_(c.s[2], c.s[3], c.s[0], c.s[1], c.s[6], c.s[7], c.s[4], c.s[5]), c.expected) << c.what;
    }
}

// An end point that lies on the other segment only up to rounding: the exact orientation test
// decides by the actual doubles. 0.1 + 0.2 is not 0.3 in binary, so (0.1 + 0.2, 0.3) lies just
// off the diagonal y = x, and whether the segments touch follows that exactly.
TEST_F(Xsect, ExactOrientationAtTheLimit) {
    const double a = 0.1 + 0.2;  // 0.30000000000000004
    EXPECT_EQ(fn_(0, 0, 1, 1, a, a, 5, -3), 1.0);  // exactly on the diagonal
    EXPECT_EQ(fn_(0, 0, 1, 1, a, 0.3, 5, -3), 0.0);  // right of the diagonal, heading away
    EXPECT_EQ(fn_(0, 0, 1, 1, 0.3, a, 5, -3), 1.0);  // left of it, the segment crosses over
}
