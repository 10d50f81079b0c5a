/* The yardstick of the start-up benchmark: the smallest GTK+ 2 program that shows a window,
 * one window with one label, built the way such a program usually is. */
#include <gtk/gtk.h>

int main(int argc, char **argv)
{
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "One label");
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Hello, tape"));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
