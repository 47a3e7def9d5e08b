// Carries app.rdef; its code does nothing.
int main()
{
	return 0;
}
