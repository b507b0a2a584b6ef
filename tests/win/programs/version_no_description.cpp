// Test program with a version resource (version_no_description.rc); FileVersionText reads it.
int main() { return 0; }
