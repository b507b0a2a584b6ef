// Test program with a version resource (version_full.rc); FileVersionText reads it.
int main() { return 0; }
