/* A C host for the core library: loads it at run time, opens a session and
   lists through the data exports. Every line it prints is one callback:
     GEW|<number hex>|<name hex>|<from>|<to>|<count>
     ARCHIV|<key>|<description hex>
     ABSCHNITT|<the 572 record bytes in hex>
   and RESULT|<export>|<value> after each export.
   Arguments: <core library> <water number> <archive key>. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#pragma pack(push, 1)
/* Declares the record passed by value to the section callback; with byte packing, three 4-byte
   integers plus 70 doubles give 12 + 70 × 8 = 572 bytes, and the static assert stops the build if
   that size ever differs. */
typedef struct
{
    int32_t art;
    int32_t von;
    int32_t bis;
    double werte[70];
} Abschnitt;
#pragma pack(pop)

_Static_assert(sizeof(Abschnitt) == 572, "record size");

/* Signatures of the three callbacks the exports call; each returns an unsigned char, and every
   handler here returns 1. */
typedef unsigned char (*Gewaesser_fn)(const char *, const char *, int32_t, int32_t, int32_t);
typedef unsigned char (*Archiv_fn)(int32_t, const char *);
typedef unsigned char (*Abschnitt_fn)(Abschnitt);

/* The start and stop exports share one type, taking nothing and returning an unsigned char. */
typedef unsigned char (*Start_fn)(void);
typedef unsigned char (*HoleGewaesser_fn)(Gewaesser_fn);
/* The archive and section listings return a 32-bit count or result instead of an unsigned char;
   the section export takes the water number, the archive key and the callback. */
typedef int32_t (*HoleArchivListe_fn)(Archiv_fn);
typedef int32_t (*HoleAbschnitte_fn)(const char *, int32_t, Abschnitt_fn);

/* Prints each byte as two lowercase hex digits, so no byte of a name or record can add a '|' or
   line break that would split a line for the reader. */
static void hex(const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        printf("%02x", p[i]);
}

/* The strings are hexed up to their first NUL byte, without any conversion of their encoding. */
static unsigned char gewaesser(const char *nr, const char *name, int32_t von, int32_t bis, int32_t anzahl)
{
    printf("GEW|");
    hex((const unsigned char *)nr, strlen(nr));
    printf("|");
    hex((const unsigned char *)name, strlen(name));
    printf("|%d|%d|%d\n", (int)von, (int)bis, (int)anzahl);
    return 1;
}

static unsigned char archiv(int32_t key, const char *text)
{
    printf("ARCHIV|%d|", (int)key);
    hex((const unsigned char *)text, strlen(text));
    printf("\n");
    return 1;
}

/* Dumps the whole record as it sits in memory, so the reader can check each field at its byte
   offset. */
static unsigned char abschnitt(Abschnitt werte)
{
    printf("ABSCHNITT|");
    hex((const unsigned char *)&werte, sizeof werte);
    printf("\n");
    return 1;
}

/* A missing export prints a MISSING line and ends the process with status 2, rather than leaving a
   null pointer to be called later. */
static void *symbol(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p) {
        printf("MISSING|%s\n", name);
        exit(2);
    }
    return p;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s <core library> <water number> <archive key>\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves all symbols at load time, so an unresolved dependency fails here and is
       reported on a DLOPEN line. */
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        printf("DLOPEN|%s\n", dlerror());
        return 2;
    }
    Start_fn start;
    Start_fn stop;
    HoleGewaesser_fn holeGewaesser;
    HoleArchivListe_fn holeArchivListe;
    HoleAbschnitte_fn holeAbschnitte;
    *(void **)&start = symbol(lib, "strgstart");
    *(void **)&stop = symbol(lib, "strgstop");
    *(void **)&holeGewaesser = symbol(lib, "strgHoleGewaesser");
    *(void **)&holeArchivListe = symbol(lib, "strgHoleArchivListe");
    *(void **)&holeAbschnitte = symbol(lib, "strgHoleAbschnitte");

    /* The results of start and stop are not printed; only the three listing exports get RESULT
       lines, each printed after all of its callbacks. */
    start();
    printf("RESULT|strgHoleGewaesser|%d\n", (int)holeGewaesser(gewaesser));
    printf("RESULT|strgHoleArchivListe|%d\n", (int)holeArchivListe(archiv));
    /* The archive key is parsed with atoi, so text that is not a number gives 0. */
    printf("RESULT|strgHoleAbschnitte|%d\n", (int)holeAbschnitte(argv[2], (int32_t)atoi(argv[3]), abschnitt));
    stop();
    fflush(stdout);
    return 0;
}
