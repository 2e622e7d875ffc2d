// A library that is built but not where the loader looks for it.
extern "C" __attribute__((visibility("default"))) int fluvbandFehlt()
{
    return 1;
}
