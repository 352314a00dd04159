/* The anchor of the desktop-entry scan: GLib's own list of installed applications, read once
 * in a fresh process (GLib keeps what it read for the life of the process). Prints the
 * applications found and the milliseconds the call took; GIO's own start (its modules and
 * virtual file system) is done before, untimed. */
#include <gio/gio.h>
#include <stdio.h>
#include <time.h>

int main(void)
{
    g_object_unref(g_file_new_for_path("/"));
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    GList *apps = g_app_info_get_all();
    clock_gettime(CLOCK_MONOTONIC, &end);
    printf("%u\t%.3f\n", g_list_length(apps),
           (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6);
    g_list_free_full(apps, g_object_unref);
    return 0;
}
