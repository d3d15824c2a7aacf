' Deskew: straightens a page fed at a slant (up to 5 degrees). The page keeps its size, so the
' positions of the codes found stay on the page as read.
Option Explicit
Dim oTools
Set oTools = VxServer.CreateTools()

Sub Enhance()
    Set oTools.Image = Proc.xImage
    oTools.Deskew 5
End Sub
