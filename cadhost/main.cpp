// cadhost: a small CAD host program.
int main() { return 0; }
