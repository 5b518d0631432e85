// Placeholder program.
int main() { return 0; }
