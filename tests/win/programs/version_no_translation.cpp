// Test program with a version resource (version_no_translation.rc); FileVersionText reads it.
int main() { return 0; }
