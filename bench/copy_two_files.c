/* The anchor of the batch cost bench: a plain C program that opens and reads two small
   files and writes two small files, the least a batch run of two scripts must do.
     copy_two_files IN1 IN2 OUT1 OUT2 */
#include <stdio.h>

static int Copy(const char* p_sFrom, const char* p_sTo) {
    char aBuffer[65536];
    FILE* pIn = fopen(p_sFrom, "rb");
    if (pIn == NULL) return 0;
    FILE* pOut = fopen(p_sTo, "wb");
    if (pOut == NULL) {
        fclose(pIn);
        return 0;
    }
    size_t n;
    int bOk = 1;
    while ((n = fread(aBuffer, 1, sizeof aBuffer, pIn)) > 0)
        if (fwrite(aBuffer, 1, n, pOut) != n) bOk = 0;
    fclose(pIn);
    return fclose(pOut) == 0 && bOk;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: copy_two_files IN1 IN2 OUT1 OUT2\n");
        return 2;
    }
    return Copy(argv[1], argv[3]) && Copy(argv[2], argv[4]) ? 0 : 1;
}
