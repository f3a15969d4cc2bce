/* make-hash PREFIX PASSWORD: prints the crypt(3) hash of PASSWORD made with
 * a fresh random setting of the method PREFIX names ("$y$", "$6$", "$1$"),
 * for the shadow fixtures of the password verifier's tests. */

#include <crypt.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s PREFIX PASSWORD\n", argv[0]);
        return 2;
    }
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(argv[1], 0, NULL, 0, setting, sizeof setting)) {
        perror("crypt_gensalt_rn");
        return 1;
    }
    struct crypt_data data = {0};
    const char *hash = crypt_rn(argv[2], setting, &data, sizeof data);
    if (!hash) {
        perror("crypt_rn");
        return 1;
    }
    puts(hash);
    return 0;
}
