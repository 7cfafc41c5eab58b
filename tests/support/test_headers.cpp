// Carries the precompiled headers the tests share; it runs no test.
int main() {
    return 0;
}
