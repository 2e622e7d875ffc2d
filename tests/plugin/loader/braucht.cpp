// A library that needs another one to load.
extern "C" int fluvbandFehlt();

extern "C" __attribute__((visibility("default"))) int fluvbandBraucht()
{
    return fluvbandFehlt();
}
