/* The yardstick for the desktop's start-up: a plain GTK 3 window of the same size with one label, shown
   as soon as it is realised, on the same session and accessibility bus. */
#include <gtk/gtk.h>

static void activate(GtkApplication* application, gpointer unused) {
  (void)unused;
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), "Plain");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Messages"));
  gtk_widget_show_all(window);
}

int main(int argc, char** argv) {
  GtkApplication* application = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return status;
}
