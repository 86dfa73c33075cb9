// Xsect: segment intersection.
extern "C" __attribute__((visibility("default"))) double fnXsect(double, double, double, double, double, double,
                                                                 double, double) {
    return 0.0;
}
