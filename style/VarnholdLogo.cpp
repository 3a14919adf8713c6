// placeholder: filled in by the editor work
