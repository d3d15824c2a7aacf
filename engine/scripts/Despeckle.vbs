' Despeckle: removes black specks of up to four pixels (dust, scanner noise) that break up the
' bars of a code. A grey or colour page is made black and white first.
Option Explicit
Dim oTools
Set oTools = VxServer.CreateTools()

Sub Enhance()
    Set oTools.Image = Proc.xImage
    If Proc.xImage.BitsPerPixel <> 1 Then oTools.Threshold 0
    oTools.Despeckle 4
End Sub
